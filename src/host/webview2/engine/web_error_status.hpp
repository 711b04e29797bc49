#pragma once
// WebView2's navigation error statuses in the terms the shared failure
// texts know: each status is read as the engine error of the same
// meaning, so the French failure page says the same thing on both
// systems.

#include <optional>

#include "host/webview2/com/webview2_sdk.hpp"
#include "shell/load_failure.hpp"

namespace brindlex::windows {

// Nothing for what is no failure to show (a navigation cancelled by
// another one).
std::optional<LoadFailure> load_failure_of_status(COREWEBVIEW2_WEB_ERROR_STATUS status);

}  // namespace brindlex::windows
