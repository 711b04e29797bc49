#include "base/regular_file.hpp"

#include <fcntl.h>

namespace brindlex {

bool contains_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

int regular_file_error(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  if (S_ISDIR(mode)) return EISDIR;
  return not_a_regular_file_error;
}

std::expected<OpenFile, int> open_regular_file(const std::string& path, int access) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(errno);
  if (const int kind = regular_file_error(info.st_mode); kind != 0) return std::unexpected(kind);

  // Not waiting matters only if a pipe took the path's place since the
  // check; the open file's own type below is what counts.
  UniqueFd fd(::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return std::unexpected(errno);
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(errno);
  if (const int kind = regular_file_error(info.st_mode); kind != 0) return std::unexpected(kind);
  // A regular file never blocks; the flag goes so that a file system that
  // honours it anyway does not fail a read or a write for no reason.
  if (::fcntl(fd.get(), F_SETFL, 0) != 0) return std::unexpected(errno);
  return OpenFile{std::move(fd), info};
}

}  // namespace brindlex
