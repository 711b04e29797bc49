#pragma once
// Start-up of the Windows program.

namespace brindlex::windows {

// Looks for the WebView2 engine; without it, reports what stops the window
// from opening and returns 101. With it, runs the window (a build made
// without the WebView2 SDK has none, and always reports). Returns the
// process's exit status.
int run_startup();

}  // namespace brindlex::windows
