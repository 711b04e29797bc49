#pragma once
// A script of the program's own, placed in every frame of a web view's
// pages in an isolated script world, where page script can neither reach
// it nor post to its message handler: it watches the page for the host.

#include <webkit2/webkit2.h>

#include <string_view>

namespace brindlex::host {

using WatchMessage = void (*)(std::string_view message, gpointer data);

// `world` and `handler` name the script's world and message handler, one
// pair per script. Messages reach `on_message` until `view` is destroyed.
void add_watch_script(WebKitWebView* view, std::string_view source, const char* world, const char* handler,
                      WatchMessage on_message, gpointer data);

}  // namespace brindlex::host
