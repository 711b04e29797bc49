#pragma once
// Windows that fit the screen they open on, at any scale factor: sizes are
// reduced to the monitor's work area (what panels and docks leave), frame
// included.

#include <gtk/gtk.h>

#include "shell/window_sizes.hpp"

namespace brindlex::host {

// The window `main`: its first and smallest content sizes, set before it
// is shown (once it holds its content) and corrected once the window
// manager has framed it.
void fit_main_window(GtkWindow* window);

// A window a page opened: the content size it asked for, reduced alike.
void fit_popup_window(GtkWindow* window, Size requested);

}  // namespace brindlex::host
