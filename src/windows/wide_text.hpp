#pragma once
// Between the UTF-16 of the Windows API and the UTF-8 of the shared code
// and of byte streams.

#include <string>
#include <string_view>

namespace brindlex::windows {

// Invalid sequences become U+FFFD either way.
std::string to_utf8(std::wstring_view text);
std::wstring from_utf8(std::string_view text);

}  // namespace brindlex::windows
