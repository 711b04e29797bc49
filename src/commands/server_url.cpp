/*
 * Finds the server address by trying sources in turn and returning the first that gives text. An
 * unset, unreadable, malformed or blank source becomes an empty optional, so the search moves on
 * to the next one and no error is reported. Both the variable and the file end in non_blank(),
 * which trims the text but does not check that it is a URL. Trimming decodes UTF-8 without
 * validating it, so the text must be valid before it gets there.
 */
#include "commands/server_url.hpp"

#include <optional>

#include <nlohmann/json.hpp>

#include "base/file_reader.hpp"
#include "base/json_reader.hpp"
#include "base/identity.hpp"
#include "base/utf8.hpp"
#include "commands/user_locations.hpp"

namespace brindlex {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the code point of a well-formed sequence of `length` bytes.
char32_t decode(std::string_view seq) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(seq[i])); };
  switch (seq.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Holds for lead bytes of valid UTF-8 only: a stray continuation byte such as 0x85 would count as
// the start of two bytes.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

std::optional<std::string> non_blank(std::string_view text) {
  const std::string_view trimmed = trim_unicode_whitespace(text);
  if (trimmed.empty()) return std::nullopt;
  // The copy is needed: the trimmed view points into the caller's text, which for the file is a
  // JSON document that dies on return.
  return std::string(trimmed);
}

std::optional<std::string> from_environment() {
  // data() ends in a null here because the view spans a whole string literal.
  const auto value = environment_text(server_url_variable.data());
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return non_blank(*value);
}

// A missing or unreadable file gives nothing, as one that holds no address.
std::optional<std::string> from_config_file() {
  const auto path = server_config_path();
  if (!path) return std::nullopt;
  const auto text = read_utf8_file(*path);
  if (!text) return std::nullopt;
  return server_url_from_config(*text);
}

}  // namespace

std::optional<std::string> server_url_from_config(std::string_view text) {
  // The JSON reader would quietly skip a byte-order mark; the file format
  // does not allow one.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;

  const auto document = read_json(text);
  if (!document.is_object()) return std::nullopt;  // also a parse failure (discarded)
  const auto member = document.find("server_url");
  if (member == document.end() || !member->is_string()) return std::nullopt;
  return non_blank(member->get_ref<const std::string&>());
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = sequence_length(static_cast<unsigned char>(text[begin]));
    if (begin + length > text.size() || !is_white_space(decode(text.substr(begin, length)))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back from the last byte to its lead byte. A final U+3000 is E3 80 80: start moves back
    // two bytes, the three decode to 0x3000, and end drops by 3.
    std::size_t start = end - 1;
    while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    if (!is_white_space(decode(text.substr(start, end - start)))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string join_path(std::string_view base, std::string_view relative) {
  std::string path(base);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += relative;
  return path;
}

std::string resolve_server_url() {
  if (auto url = from_environment()) return *url;
  if (auto url = from_config_file()) return *url;
  return std::string(default_server_url);
}

}  // namespace brindlex
