/*
 * Asks getrandom for the rest until the span is full, since one call may give fewer bytes than
 * requested.
 */
#include "base/random_bytes.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace brindlex {

void fill_random_bytes(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace brindlex
