#pragma once
// Opening a path that the text file commands may read or rewrite, Windows
// build: only a file on a disk, never a device or a pipe.

#include <windows.h>

#include <expected>
#include <string>
#include <string_view>

#include "base/unique_handle.hpp"

namespace brindlex {

// What a device (NUL, CON, COM1…) or a pipe fails with: the commands
// handle whole text files only, and such a file could block a call
// forever or never end.
inline constexpr int not_a_regular_file_error = ERROR_NOT_SUPPORTED;
// What a folder fails with, where Linux says "Is a directory": opening a
// folder as a file would say "Access is denied", which sends the user
// looking for a permission that is not the problem.
inline constexpr int folder_error = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW does not name

bool contains_nul(std::string_view path);

struct OpenFile {
  UniqueHandle handle;
  BY_HANDLE_FILE_INFORMATION info;
};

// Opens the existing file at `path` (links followed) with `access`
// (GENERIC_READ, GENERIC_WRITE or both), letting others read, write and
// rename it meanwhile as they could with the file open on Linux. A device
// name is refused before opening, since opening some has effects of its
// own; the open file's type is checked again, which settles a path
// replaced in between. Fails with the system error code.
std::expected<OpenFile, int> open_regular_file(const std::wstring& path, DWORD access);

}  // namespace brindlex
