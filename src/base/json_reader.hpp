#pragma once
// Reads JSON text that others wrote: pages, the relay, the user's files.

#include <string_view>

#include <nlohmann/json.hpp>

namespace brindlex {

// The one JSON value that `text` holds, or a discarded value (see
// is_discarded()) when it holds anything else.
nlohmann::json read_json(std::string_view text);

}  // namespace brindlex
