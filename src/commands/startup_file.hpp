#pragma once

#include "commands/app_state.hpp"
#include "base/command_result.hpp"

namespace brindlex {

// Hands the start-up file over once: the first call takes it, whether the
// read then succeeds or not; every later call answers null.
CommandResult open_from_arg(AppState& state);

}  // namespace brindlex
