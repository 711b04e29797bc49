#include "base/wide_path.hpp"

#include <windows.h>

#include <limits>

namespace brindlex {

std::expected<std::wstring, int> wide_path(std::string_view path) {
  if (path.empty()) return std::wstring();
  if (path.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
  }
  const int narrow_length = static_cast<int>(path.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), narrow_length, nullptr, 0);
  if (length == 0) return std::unexpected(static_cast<int>(::GetLastError()));
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), narrow_length, wide.data(), length);
  return wide;
}

std::string utf8_name(std::wstring_view name) {
  if (name.empty()) return {};
  const int wide_length = static_cast<int>(name.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, name.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name.data(), wide_length, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace brindlex
