#pragma once
// The window `main`: 1280×800 content at the system's position, never
// smaller than 800×600 (both reduced on a smaller screen), the
// application's 16-pixel icon, one web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace brindlex::host {

using DropHandler = std::function<void(std::vector<std::string> paths)>;

struct MainWindow {
  GtkWindow* window;         // owned by GTK's toplevel list until destroyed
  WebKitWebView* web_view;   // owned by the window
  GtkOverlay* overlay;       // holds the web view; the host's own indicators go over it
};

MainWindow create_main_window(WebKitWebContext* context, WebKitUserContentManager* content, DropHandler on_drop);

// The window's vertical box: the web view, under the menu bar if a page
// installs one.
GtkBox* content_box(GtkWindow* window);

}  // namespace brindlex::host
