#pragma once

#include <cstddef>
#include <span>

namespace brindlex {

// Fills `out` from the kernel's random generator (getrandom(2)), fit for
// secrets. Aborts the program if the kernel cannot give any: a secret made
// of anything weaker would be worse than stopping.
void fill_random_bytes(std::span<std::byte> out);

}  // namespace brindlex
