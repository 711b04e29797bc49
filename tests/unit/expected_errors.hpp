#pragma once
// The error texts the file tests expect, named by what went wrong. On
// Linux they are the system's words, checked to the letter. On Windows
// they are the code the program must choose, in the system's own wording,
// which Wine words differently from Windows.

#include <string>

#include "base/io_error.hpp"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace brindlex::testing {

#if defined(_WIN32)
inline std::string missing_file_error() { return os_error_text(ERROR_FILE_NOT_FOUND); }
inline std::string missing_folder_error() { return os_error_text(ERROR_PATH_NOT_FOUND); }
inline std::string folder_error() { return os_error_text(336); }  // ERROR_DIRECTORY_NOT_SUPPORTED
inline std::string file_used_as_folder_error() { return os_error_text(ERROR_PATH_NOT_FOUND); }
inline std::string not_a_regular_file_error() { return os_error_text(ERROR_NOT_SUPPORTED); }
inline std::string file_too_large_error_text() { return os_error_text(ERROR_FILE_TOO_LARGE); }
inline std::string permission_error() { return os_error_text(ERROR_ACCESS_DENIED); }
inline std::string name_taken_error() { return os_error_text(ERROR_ALREADY_EXISTS); }
inline std::string not_a_folder_error() { return os_error_text(ERROR_DIRECTORY); }
inline std::string empty_path_error() { return os_error_text(ERROR_PATH_NOT_FOUND); }
#else
inline std::string missing_file_error() { return "No such file or directory (os error 2)"; }
inline std::string missing_folder_error() { return "No such file or directory (os error 2)"; }
inline std::string folder_error() { return "Is a directory (os error 21)"; }
inline std::string file_used_as_folder_error() { return "Not a directory (os error 20)"; }
inline std::string not_a_regular_file_error() { return "Operation not supported (os error 95)"; }
inline std::string file_too_large_error_text() { return "File too large (os error 27)"; }
inline std::string permission_error() { return "Permission denied (os error 13)"; }
inline std::string name_taken_error() { return "File exists (os error 17)"; }
inline std::string not_a_folder_error() { return "Not a directory (os error 20)"; }
inline std::string empty_path_error() { return "No such file or directory (os error 2)"; }
#endif

}  // namespace brindlex::testing
