#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/random_bytes.hpp"

namespace brindlex {

void fill_random_bytes(std::span<std::byte> out) {
  // The call takes a ULONG length: a larger request goes in pieces.
  constexpr std::size_t most_per_call = std::numeric_limits<ULONG>::max();
  while (!out.empty()) {
    const std::size_t piece = std::min(out.size(), most_per_call);
    const NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(piece),
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) std::abort();
    out = out.subspan(piece);
  }
}

}  // namespace brindlex
