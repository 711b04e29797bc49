/*
 * Copies valid text unchanged; otherwise rebuilds it sequence by sequence, so "a\xFFb" grows from
 * three bytes to five.
 */
#include "base/utf8.hpp"

#include "base/utf8_sequence.hpp"

namespace brindlex {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence seq = next_sequence(bytes, at);
    if (seq.valid) {
      text.append(bytes.substr(at, seq.length));
    } else {
      text.append(replacement_character);
    }
    // An invalid sequence has length 1 or more, so the loop always advances.
    at += seq.length;
  }
  return text;
}

}  // namespace brindlex
