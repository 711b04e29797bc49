#pragma once
// What the user is told when the window cannot open.

#include <string>

#include "host/webview2/startup/engine_probe.hpp"

namespace brindlex::windows {

// The description that follows the fatal start-up message's prefix: what
// is missing and what to do about it. Even a found engine is a failure for
// now, as the WebView2 window is not written yet.
std::wstring startup_failure_description(const EngineProbe& probe);

}  // namespace brindlex::windows
