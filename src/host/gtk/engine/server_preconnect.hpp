#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace brindlex::host {

// Has the engine open its connection to the server now, while the window
// and the loader page start, instead of when the loader page leaves for
// it: the engine opens one whenever a view is asked for an http or https
// address, before any web process is up. A view that is never shown asks
// for the address and is closed at once, before its page could be asked
// for. It shares the web process of `window_view`, so that no second
// process starts. Other addresses need nothing.
void open_server_connection_early(WebKitWebView* window_view, std::string_view address);

}  // namespace brindlex::host
