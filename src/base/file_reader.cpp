#include "base/file_reader.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "base/memory_pages.hpp"
#include "base/utf8.hpp"

namespace brindlex {
namespace {

// Sizes a string without zero-filling it: the read overwrites every byte.
// The requested size is returned rather than the callback's argument,
// which g++ 12's library sets to the new capacity.
void resize_uninitialised(std::string& buffer, std::size_t size) {
  buffer.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
}

}  // namespace

IoResult<std::string> read_all(const ChunkReader& read, std::size_t expected_size, std::size_t limit) {
  if (expected_size > limit) return os_failure(file_too_large_error);

  // The buffer never grows past one byte more than the limit: a read that
  // fills that byte proves the input too large.
  const std::size_t most = limit + 1;
  std::string buffer;
  std::size_t filled = 0;
  try {
    // One spare byte lets the read that finds the end land inside the
    // buffer instead of needing a second allocation.
    resize_uninitialised(buffer, expected_size + 1);
    advise_huge_pages(buffer.data(), buffer.size());
    for (;;) {
      if (filled == buffer.size()) {
        if (filled == most) return os_failure(file_too_large_error);
        // Larger than expected (a growing file, a file of /proc, a body of
        // unknown length): grow geometrically, up to the limit.
        resize_uninitialised(buffer, std::min(most, buffer.size() * 2 + 4096));
        advise_huge_pages(buffer.data(), buffer.size());
      }
      const auto got = read(std::span(buffer.data() + filled, buffer.size() - filled));
      if (!got) return std::unexpected(std::move(got.error()));
      if (*got == 0) break;
      filled += *got;
    }
  } catch (const std::bad_alloc&) {
    return fixed_failure(out_of_memory_text);
  } catch (const std::length_error&) {
    return fixed_failure(out_of_memory_text);
  }
  buffer.resize(filled);
  return buffer;
}

IoResult<std::string> read_utf8_file(const std::string& path) {
  auto text = read_regular_file(path);
  if (!text) return text;
  if (!is_valid_utf8(*text)) return fixed_failure(invalid_utf8_text);
  return text;
}

}  // namespace brindlex
