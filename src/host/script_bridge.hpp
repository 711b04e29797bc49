#pragma once
// The native end of the bridge: a script message handler registered only
// in an isolated script world, plus the scripts placed in every frame.

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include "commands/responder.hpp"
#include "host/page_call.hpp"

namespace brindlex::host {

inline constexpr const char* bridge_world_name = "brindlex-bridge";
inline constexpr const char* bridge_handler_name = "brindlex";

using CallHandler = std::function<void(PageCall, Responder)>;

// Registers the handler and places the bridge (main world) and the relay
// (isolated world) into every frame before the page's own scripts.
// `extra_main_world_scripts` follow the bridge, in order.
void install_script_bridge(WebKitUserContentManager* manager, CallHandler handler,
                           std::initializer_list<std::string_view> extra_main_world_scripts);

}  // namespace brindlex::host
