#include "shell/download_files.hpp"


#include "base/utf8.hpp"

namespace brindlex {
namespace {

constexpr std::size_t name_limit = 255;  // bytes, as most file systems allow

// The longest start of `text` no longer than `size` bytes that does not
// cut a UTF-8 sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t size) {
  // This test also keeps text[size], the first byte left out, in range below. While that byte
  // continues a sequence the cut moves back: "é" (C3 A9) cut at 1 becomes empty.
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

}  // namespace

std::string savable_file_name(std::string_view suggested) {
  if (const std::size_t slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name = lossy_utf8(suggested);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '_';
  }
  // Both searches give npos for an empty or all-space name, which must not reach substr as a
  // start.
  const std::size_t first = name.find_first_not_of(' ');
  const std::size_t last = name.find_last_not_of(' ');
  name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
  name = std::string(utf8_prefix(name, name_limit));
  if (name.empty() || name == "." || name == "..") return "téléchargement";
  return name;
}

bool transfer_complete(std::optional<std::uint64_t> announced, std::uint64_t received) {
  return !announced || *announced == received;
}

std::filesystem::path partial_download_path(const std::filesystem::path& destination, std::string_view token) {
  const std::string suffix = "." + std::string(token) + ".part";
  // The engine adds its own ".wkdownload" beside this file while it writes.
  constexpr std::size_t engine_suffix = 11;
  // With a 32-character token the suffix takes 38 bytes, leaving 255 - 1 - 38 - 11 = 205 for the
  // name. The subtraction is unsigned, so a token must not exceed 237 bytes.
  const std::size_t room = name_limit - 1 - suffix.size() - engine_suffix;
  const std::string name = destination.filename().string();
  return destination.parent_path() / ("." + std::string(utf8_prefix(name, room)) + suffix);
}

}  // namespace brindlex
