#pragma once
// How the desktop knows the window as the program of its desktop entry.

namespace brindlex::host {

// Names the program after its desktop entry: GTK sends that name as the
// Wayland application id and the X11 WM_CLASS, which are what a desktop
// shell matches a window to an entry by (a window icon means nothing on
// Wayland). Called after GTK starts (which sets a class of its own) and
// before the first window is made.
void name_program_after_desktop_entry();

}  // namespace brindlex::host
