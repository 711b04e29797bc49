/*
 * Reads a whole file through a POSIX descriptor: the path is checked and opened, then read_all
 * pulls the bytes through a callback and enforces the limit.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_reader.hpp"
#include "base/regular_file.hpp"

namespace brindlex {

IoResult<std::string> read_to_end(int fd, std::size_t limit) {
  struct stat info {};
  // Only a first guess: a failed fstat or a size of 0 starts read_all with one byte, grown as
  // needed.
  const std::size_t reported =
      ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  return read_all(
      [fd](std::span<char> into) -> IoResult<std::size_t> {
        for (;;) {
          const ssize_t got = ::read(fd, into.data(), into.size());
          if (got >= 0) return static_cast<std::size_t>(got);
          if (errno != EINTR) return os_failure(errno);
        }
      },
      reported, limit);
}

IoResult<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  if (contains_nul(path)) return fixed_failure(nul_in_path_text);
  const auto file = open_regular_file(path, O_RDONLY);
  if (!file) return os_failure(file.error());
  return read_to_end(file->fd.get(), limit);
}

}  // namespace brindlex
