/*
 * Narrows a byte range to the whole pages inside it before calling madvise, which refuses a start
 * that is not page-aligned. Results are ignored, as both calls are only hints to the caller.
 */
#include "base/memory_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace brindlex {
namespace {

constexpr std::size_t huge_page_threshold = std::size_t{4} << 20;

}  // namespace

void advise_huge_pages(char* data, std::size_t size) {
  if (size < huge_page_threshold) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void release_pages(const char* begin, const char* end) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounding outwards would zero bytes still in use. With 4096-byte pages, 5000 to 13000 becomes
  // 8192 to 12288.
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace brindlex
