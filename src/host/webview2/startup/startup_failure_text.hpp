#pragma once
// What the user is told when the window cannot open.

#include <cstdint>
#include <string>

#include "host/webview2/startup/engine_probe.hpp"

namespace brindlex::windows {

// The description that follows the fatal start-up message's prefix: what
// is missing and what to do about it. A found engine is a failure only to
// a build without the WebView2 window.
std::wstring startup_failure_description(const EngineProbe& probe);

// The engine was found but would not start, with the code it gave.
std::wstring engine_start_failure_description(std::uint32_t code);

}  // namespace brindlex::windows
