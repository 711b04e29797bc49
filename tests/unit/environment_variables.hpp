#pragma once
// Setting the process environment the way the program reads it: UTF-16 on
// Windows, bytes elsewhere.

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cstdlib>
#include <string_view>

#include "file_bytes.hpp"

namespace brindlex::testing {

#if defined(_WIN32)
inline std::wstring wide(std::string_view text) { return utf8_path(text).wstring(); }
inline void set_variable(const char* name, const char* value) {
  ::SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
}
inline void unset_variable(const char* name) { ::SetEnvironmentVariableW(wide(name).c_str(), nullptr); }
#else
inline void set_variable(const char* name, const char* value) { ::setenv(name, value, 1); }
inline void unset_variable(const char* name) { ::unsetenv(name); }
#endif

}  // namespace brindlex::testing
