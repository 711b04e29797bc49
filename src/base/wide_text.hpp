#pragma once
// Between the UTF-16 of the Windows API and the UTF-8 of the shared code
// and of byte streams. Built for Windows only.

#include <string>
#include <string_view>

namespace brindlex {

// Invalid sequences become U+FFFD either way.
std::string utf8_from_wide(std::wstring_view text);
std::wstring wide_from_utf8(std::string_view text);

}  // namespace brindlex
