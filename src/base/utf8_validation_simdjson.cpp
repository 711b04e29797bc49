#include <simdjson.h>

#include "base/utf8.hpp"

namespace brindlex {

// The vectorised check: pages hand over megabytes of text at a time.
bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

}  // namespace brindlex
