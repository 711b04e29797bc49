#include <cstdint>
#include <cstring>

#include "base/memory_pages.hpp"

namespace brindlex {

// Large pages on Windows need a privilege and must be asked for when the
// memory is reserved; there is no advice to give afterwards.
void advise_huge_pages(char*, std::size_t) {}

// Windows has no call that hands heap pages back and has them read as
// zeros: the zeros are kept, the memory stays with the program.
void release_pages(const char* begin, const char* end) {
  constexpr std::uintptr_t page = 4096;
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  if (to > from) std::memset(reinterpret_cast<void*>(from), 0, to - from);
}

}  // namespace brindlex
