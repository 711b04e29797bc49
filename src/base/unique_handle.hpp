#pragma once
// Owns one Windows handle (Windows build only). Closing here reports
// nothing: where a failure on closing matters, release() the handle and
// close it by hand.

#include <windows.h>

#include <utility>

namespace brindlex {

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) noexcept : m_handle(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle& operator=(UniqueHandle&&) = delete;
  ~UniqueHandle() {
    if (*this) ::CloseHandle(m_handle);
  }

  HANDLE get() const noexcept { return m_handle; }
  HANDLE release() noexcept { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
  explicit operator bool() const noexcept { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }

 private:
  HANDLE m_handle;
};

}  // namespace brindlex
