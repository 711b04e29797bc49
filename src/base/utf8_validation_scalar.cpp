#include "base/utf8.hpp"
#include "base/utf8_sequence.hpp"

namespace brindlex {

// Byte by byte, for builds without the vectorised library.
bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence sequence = next_sequence(bytes, at);
    if (!sequence.valid) return false;
    at += sequence.length;
  }
  return true;
}

}  // namespace brindlex
