#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace brindlex::host {

// Has the engine look the server's name up while the window starts, so
// that the loader page leaves for an address whose name is already known.
// Addresses that are not http or https, or name a host by its IP address,
// need nothing.
void look_up_server_name(WebKitWebContext* context, std::string_view address);

}  // namespace brindlex::host
