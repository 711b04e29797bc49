/*
 * Spells each byte as two digits by table lookup, high half first, so 0x3A gives "3a" and no bytes
 * give "".
 */
#include "base/hex_text.hpp"

namespace brindlex {

std::string hex_text(std::span<const std::byte> bytes) {
  constexpr const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::byte b : bytes) {
    const auto value = static_cast<unsigned>(b);
    text += digits[value >> 4];
    text += digits[value & 0xF];
  }
  return text;
}

}  // namespace brindlex
