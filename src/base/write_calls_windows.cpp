#include <windows.h>

#include "base/write_calls_windows.hpp"

namespace brindlex::system_calls {

bool write(void* file, const char* data, std::uint32_t size, std::uint32_t* written) {
  DWORD put = 0;
  const bool done = ::WriteFile(file, data, size, &put, nullptr) != 0;
  *written = put;
  return done;
}

bool flush(void* file) { return ::FlushFileBuffers(file) != 0; }

bool close(void* file) { return ::CloseHandle(file) != 0; }

bool replace(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
  // No flag that ignores errors: an access control list or an attribute
  // that cannot be carried over fails the call rather than being lost.
  return ::ReplaceFileW(replaced, replacement, backup, 0, nullptr, nullptr) != 0;
}

bool move_to_free_name(const wchar_t* from, const wchar_t* to) {
  return ::MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace brindlex::system_calls
