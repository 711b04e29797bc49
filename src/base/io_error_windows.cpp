#include <windows.h>

#include <array>

#include "base/io_error.hpp"
#include "base/wide_text.hpp"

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
