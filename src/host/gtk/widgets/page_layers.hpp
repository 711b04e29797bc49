#pragma once

#include <gtk/gtk.h>

namespace brindlex::host {

// Adds `layer` over the page in `overlay` (whose child is the web view).
// WebKit does not repaint by itself the part of the page that a layer
// uncovers, so the page is redrawn whenever a layer shrinks, moves or
// goes.
void add_layer_over_page(GtkOverlay* overlay, GtkWidget* layer);

}  // namespace brindlex::host
