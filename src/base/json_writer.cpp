#include "base/json_writer.hpp"

#include <array>
#include <cstdint>

#include "base/utf8.hpp"

namespace brindlex {
namespace {

// 0: copied as is; otherwise the character after the backslash ('u' for
// the \u00XX form).
constexpr std::array<char, 256> escape_table = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = 'u';
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

// Sizes the output once, then writes through a pointer: texts with a
// line break every few dozen bytes would otherwise spend their time in
// small appends.
void append_escaped(std::string& out, std::string_view text) {
  std::size_t extra = 0;
  for (const char c : text) {
    const char escape = escape_table[static_cast<unsigned char>(c)];
    extra += escape == 0 ? 0 : (escape == 'u' ? 5 : 1);
  }
  const std::size_t start = out.size();
  const std::size_t length = start + text.size() + extra + 2;
  // The size handed to the callback is not trusted: g++ 12's library
  // passes the new capacity there.
  out.resize_and_overwrite(length, [&](char* buffer, std::size_t) {
    char* at = buffer + start;
    *at++ = '"';
    for (const char c : text) {
      const char escape = escape_table[static_cast<unsigned char>(c)];
      if (escape == 0) {
        *at++ = c;
        continue;
      }
      *at++ = '\\';
      *at++ = escape;
      if (escape == 'u') {
        constexpr const char* hex = "0123456789abcdef";
        const auto code = static_cast<unsigned char>(c);
        *at++ = '0';
        *at++ = '0';
        *at++ = hex[code >> 4];
        *at++ = hex[code & 0xF];
      }
    }
    *at++ = '"';
    return length;
  });
}

// Bytes (pixels, say) as an array of numbers, written straight from the
// byte string: millions of them would otherwise need a JSON node each.
void append_bytes(std::string& out, const nlohmann::json::binary_t& bytes) {
  constexpr std::size_t longest = 4;  // "255,"
  const std::size_t start = out.size();
  out.resize_and_overwrite(start + 2 + bytes.size() * longest, [&](char* buffer, std::size_t) {
    char* at = buffer + start;
    *at++ = '[';
    for (const std::uint8_t byte : bytes) {
      if (byte >= 100) *at++ = static_cast<char>('0' + byte / 100);
      if (byte >= 10) *at++ = static_cast<char>('0' + byte / 10 % 10);
      *at++ = static_cast<char>('0' + byte % 10);
      *at++ = ',';
    }
    if (!bytes.empty()) --at;  // the last comma
    *at++ = ']';
    return static_cast<std::size_t>(at - buffer);
  });
}

void append_string(std::string& out, const std::string& text) {
  if (is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    append_escaped(out, lossy_utf8(text));
  }
}

}  // namespace

void append_json(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        append_json(out, item);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_json(out, item);
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::binary:
      append_bytes(out, value.get_binary());
      return;
    default:
      // Numbers, booleans and null: short, and nlohmann formats them well.
      out += value.dump();
      return;
  }
}

}  // namespace brindlex
