#pragma once
// An address's origin as the web engine itself reads it, so that the
// policy compares origins exactly as the engine will report them.

#include <optional>
#include <string_view>

#include "bridge/origin.hpp"

namespace brindlex::host {

std::optional<Origin> engine_origin_of(std::string_view address);

}  // namespace brindlex::host
