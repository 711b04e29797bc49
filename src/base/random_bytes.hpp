#pragma once

#include <cstddef>
#include <span>

namespace brindlex {

// Fills `out` from the system's random generator (getrandom(2) on Linux,
// BCryptGenRandom on Windows), fit for secrets. Aborts the program if the
// system cannot give any: a secret made of anything weaker would be worse
// than stopping.
void fill_random_bytes(std::span<std::byte> out);

}  // namespace brindlex
