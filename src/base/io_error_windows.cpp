#include <windows.h>

#include <array>

#include "base/io_error.hpp"

namespace brindlex {
namespace {

// The system's own description in English when the system has it, in its
// own language otherwise; without the line break it ends with.
std::wstring system_description(DWORD code) {
  std::array<wchar_t, 512> buffer{};
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer.data(),
                                  static_cast<DWORD>(buffer.size()), nullptr);
  if (length == 0) {
    length = ::FormatMessageW(flags, nullptr, code, 0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  }
  std::wstring text(buffer.data(), length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return text;
}

std::string utf8_from_wide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

}  // namespace

const int file_too_large_error = ERROR_FILE_TOO_LARGE;

// `code` is a system error code, as GetLastError gives it.
std::string os_error_text(int code) {
  std::string text = utf8_from_wide(system_description(static_cast<DWORD>(code)));
  if (text.empty()) text = "Unknown error " + std::to_string(code);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

}  // namespace brindlex
