/*
 * Converts both ways in two calls, the first to measure and the second to fill a string of exactly
 * that length.
 */
#include <windows.h>

#include "base/wide_text.hpp"

namespace brindlex {

std::string utf8_from_wide(std::wstring_view text) {
  // A zero length is an error to the API, not an empty result.
  if (text.empty()) return {};
  const int wide_length = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_length, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring wide_from_utf8(std::string_view text) {
  if (text.empty()) return {};
  const int narrow_length = static_cast<int>(text.size());
  // The length is passed explicitly, so no terminator is counted and embedded NULs are kept.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow_length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow_length, wide.data(), length);
  return wide;
}

}  // namespace brindlex
