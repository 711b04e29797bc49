/*
 * Strict conversion of paths to UTF-16, which reports bad input as an error code, beside a lossy
 * one back to UTF-8 for names.
 */
#include "base/wide_path.hpp"

#include <windows.h>

#include <limits>

#include "base/wide_text.hpp"

namespace brindlex {

std::expected<std::wstring, int> wide_path(std::string_view path) {
  // MultiByteToWideChar fails on a zero length, so an empty path is answered here.
  if (path.empty()) return std::wstring();
  if (path.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
  }
  const int narrow_length = static_cast<int>(path.size());
  // With no output buffer this returns the length needed and rejects invalid bytes.
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), narrow_length, nullptr, 0);
  if (length == 0) return std::unexpected(static_cast<int>(::GetLastError()));
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), narrow_length, wide.data(), length);
  return wide;
}

std::string utf8_name(std::wstring_view name) { return utf8_from_wide(name); }

}  // namespace brindlex
