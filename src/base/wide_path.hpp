#pragma once
// Paths arrive as UTF-8 and go to the wide-character Windows API.

#include <expected>
#include <string>
#include <string_view>

namespace brindlex {

// The UTF-16 form of a UTF-8 path. Fails with ERROR_NO_UNICODE_TRANSLATION
// for bytes that are not UTF-8: replacing them would name another file.
std::expected<std::wstring, int> wide_path(std::string_view path);

// The UTF-8 form of a name the system gives; a lone surrogate becomes
// U+FFFD.
std::string utf8_name(std::wstring_view name);

}  // namespace brindlex
