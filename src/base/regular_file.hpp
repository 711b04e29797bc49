#pragma once
// Opening a path that the text file commands may read or rewrite: only a
// regular file, opened without ever waiting for the other end of a pipe.

#include <sys/stat.h>

#include <cerrno>
#include <expected>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"

namespace brindlex {

// What a pipe, a device or a socket fails with: the commands handle whole
// text files only, and such a file could block a call forever or never end.
inline constexpr int not_a_regular_file_error = ENOTSUP;

// A NUL inside a path would silently name another file, so such a path
// never reaches the system.
bool contains_nul(std::string_view path);

// 0 for a regular file, EISDIR for a folder, and the error above for
// anything else.
int regular_file_error(mode_t mode);

struct OpenFile {
  UniqueFd fd;
  struct stat info;
};

// Opens the existing regular file at `path` (links followed) with
// `access`, one of O_RDONLY, O_WRONLY and O_RDWR. The type is checked
// before opening, so that no device is ever opened (opening some has
// effects of its own), and again on the open file, which settles a path
// replaced in between. Fails with the error code.
std::expected<OpenFile, int> open_regular_file(const std::string& path, int access);

}  // namespace brindlex
