#pragma once
// One step through UTF-8 text, shared by the validator and the lossy
// conversion so both agree on where a sequence ends.

#include <cstddef>
#include <string_view>

namespace brindlex {

// Length of the valid sequence starting at `at`, or the length of the
// maximal invalid subpart to replace (at least 1) with valid = false.
struct Sequence {
  std::size_t length;
  bool valid;
};

inline Sequence next_sequence(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, true};

  std::size_t needed = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }

  std::size_t taken = 1;
  for (std::size_t i = 0; i < needed; ++i) {
    const std::size_t pos = at + 1 + i;
    if (pos >= bytes.size()) return {taken, false};
    const unsigned char c = byte(pos);
    const unsigned char lo = i == 0 ? low : 0x80;
    const unsigned char hi = i == 0 ? high : 0xBF;
    if (c < lo || c > hi) return {taken, false};
    ++taken;
  }
  return {taken, true};
}

}  // namespace brindlex
