#pragma once
// The keys and mouse buttons a browser window answers. Each key is acted
// on only when the page left it alone (the web view hands back what the
// page did not take; for Alt+Left and Alt+Right, which it keeps for
// scrolling, a script in an isolated world tells). The mouse's back and
// forward buttons are the window's alone: the web view would pass them to
// the page as presses of the primary button.
//   F5, Ctrl+R                       reload
//   Shift+F5, Ctrl+Shift+R           reload past the cache
//   Ctrl+plus (or =), Ctrl+minus,
//   Ctrl+0, Ctrl+wheel               zoom in, out, back to 100 %
//   F11                              full screen on and off
//   Alt+Left, Alt+Right, the mouse's
//   back and forward buttons         through the history, never onto a
//                                    built-in page (the loader, an error page)

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/gtk/habits/page_zoom.hpp"

namespace brindlex::host {

// `zoom` must outlive `window`.
void add_browser_keys(GtkWindow* window, WebKitWebView* view, PageZoom& zoom);

}  // namespace brindlex::host
