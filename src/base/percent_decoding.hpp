#pragma once

#include <string>
#include <string_view>

namespace brindlex {

// "%XX" becomes its byte; a '%' not followed by two hex digits stays as it
// is, as URL parsers leave it. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace brindlex
