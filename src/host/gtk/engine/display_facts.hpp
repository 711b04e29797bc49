#pragma once
// What the display offers for drawing with OpenGL, read before GTK and the
// engine start (see shell/page_compositing.hpp).

#include "shell/page_compositing.hpp"

namespace brindlex::host {

// Asks the X server, when the display will be an X server's and a GPU is
// there at all: one short connection of its own.
DisplayFacts read_display_facts();

}  // namespace brindlex::host
