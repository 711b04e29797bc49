#pragma once

#include <span>

#include "pages/page_lookup.hpp"

namespace brindlex::host {

// The whole life of the program: start-up capture, the host with its
// window on the embedded origin, the event loop until the window closes.
// Returns the process's exit status (101 when the host cannot be built).
int run_application(int argc, char** argv, std::span<const EmbeddedFile> pages);

}  // namespace brindlex::host
