#include "desktop/pickers.hpp"

#include <optional>
#include <string_view>

#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"

namespace brindlex {
namespace {

constexpr std::string_view invalid_path_text = "Chemin invalide : URL is not a valid path";

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// The local path bytes that a `file` URL names, or nothing when the URL
// names no local file: another scheme, a remote host, or a path the
// system could not open as given.
std::optional<std::string> local_path_of(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || !equals_ignoring_case(url.substr(0, colon), "file")) return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  // Query and fragment name nothing on disk; a dialog encodes a real '?'
  // or '#' in a file name.
  rest = rest.substr(0, rest.find_first_of("?#"));

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t path_start = rest.find('/');
    const std::string_view host = rest.substr(0, path_start);
    if (!host.empty() && !equals_ignoring_case(host, "localhost")) return std::nullopt;
    rest = path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
  }

  std::string path = percent_decode(rest);
  if (!path.starts_with('/') || path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

DialogRequest directory_request() { return {DialogKind::folder, {}, std::nullopt}; }

DialogRequest open_path_request() {
  return {DialogKind::open_file, {FileFilter{"Fichiers tableur", {"table.md", "md", "markdown", "txt", "csv"}}},
          std::nullopt};
}

DialogRequest save_path_request(std::string filename) {
  return {DialogKind::save_file, {FileFilter{"Excel", {"xls"}}}, std::move(filename)};
}

CommandResult picker_result(const DialogAnswer& answer) {
  switch (answer.form) {
    case DialogAnswer::Form::nothing:
      return nullptr;
    case DialogAnswer::Form::local_path:
      return nlohmann::json(lossy_utf8(answer.value));
    case DialogAnswer::Form::url:
      break;
  }
  const auto path = local_path_of(answer.value);
  if (!path) return command_failure(std::string(invalid_path_text));
  return nlohmann::json(lossy_utf8(*path));
}

}  // namespace brindlex
