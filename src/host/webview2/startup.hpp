#pragma once
// Start-up of the Windows program.

namespace brindlex::windows {

// Looks for the WebView2 engine and reports what stops the window from
// opening. Returns the process's exit status (101: the window cannot be
// built, which is always the case until the WebView2 window exists).
int run_startup();

}  // namespace brindlex::windows
