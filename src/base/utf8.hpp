#pragma once

#include <string>
#include <string_view>

namespace brindlex {

bool is_valid_utf8(std::string_view bytes);

// Paths and names handed back to a page: every sequence that is not
// valid UTF-8 becomes U+FFFD (one per maximal invalid subpart).
std::string lossy_utf8(std::string_view bytes);

}  // namespace brindlex
