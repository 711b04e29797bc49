#pragma once
// The Windows program once the engine is known to be there: the window,
// the engine's environment and view, the built-in pages, the bridge and
// the message loop.

#include <span>

#include "pages/page_lookup.hpp"

namespace brindlex::windows {

// The process's exit status: 0, or 101 when the window could not be built.
int run_application(std::span<const EmbeddedFile> pages);

}  // namespace brindlex::windows
