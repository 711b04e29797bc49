/*
 * Reads a whole regular file through a Windows handle: the path is widened and opened, then
 * read_all pulls the bytes through ReadFile and enforces the limit.
 */
#include <windows.h>

#include <algorithm>

#include "base/file_reader.hpp"
#include "base/regular_file_windows.hpp"
#include "base/wide_path.hpp"

namespace brindlex {

IoResult<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  if (contains_nul(path)) return fixed_failure(nul_in_path_text);
  const auto wide = wide_path(path);
  if (!wide) return os_failure(wide.error());
  const auto file = open_regular_file(*wide, GENERIC_READ);
  if (!file) return os_failure(file.error());

  // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes, which the default
  // limit of 536870912 turns into an expected 536870913.
  const ULONGLONG reported = (ULONGLONG{file->info.nFileSizeHigh} << 32) | file->info.nFileSizeLow;
  // A size beyond the limit fails before any allocation, as on Linux.
  const std::size_t expected = reported > limit ? limit + 1 : static_cast<std::size_t>(reported);
  const HANDLE handle = file->handle.get();
  return read_all(
      [handle](std::span<char> into) -> IoResult<std::size_t> {
        // One call reads at most a DWORD's worth.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), DWORD{1} << 30));
        DWORD got = 0;
        if (!::ReadFile(handle, into.data(), wanted, &got, nullptr)) {
          return os_failure(static_cast<int>(::GetLastError()));
        }
        // A successful read of 0 bytes is the end of the file and stops read_all's loop.
        return std::size_t{got};
      },
      expected, limit);
}

}  // namespace brindlex
