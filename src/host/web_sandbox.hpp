#pragma once
// Web content in the engine's bubblewrap sandbox: pages run in processes
// that see the system read-only and, of the home folder, only their own
// data and cache folders.

#include <webkit2/webkit2.h>

namespace brindlex::host {

// Turns the sandbox on for `context`, before it starts any web process.
// Where this system cannot start it, the engine would abort the whole
// program at the first page; the program then says so on stderr, in
// French, and runs the pages unsandboxed.
void enable_web_sandbox(WebKitWebContext* context);

}  // namespace brindlex::host
