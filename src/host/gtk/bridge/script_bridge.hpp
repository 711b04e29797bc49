#pragma once
// The native end of the bridge: a script message handler registered only
// in an isolated script world, plus the scripts placed in every frame.
// It hands each message to the call pipeline and carries the reply back.

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include "bridge/call_pipeline.hpp"

namespace brindlex::host {

inline constexpr const char* bridge_world_name = "brindlex-bridge";
inline constexpr const char* bridge_handler_name = "brindlex";

// Registers the handler and places the bridge (main world) and the relay
// (isolated world) into every frame before the page's own scripts.
// `extra_main_world_scripts` follow the bridge, in order. The manager
// keeps `handle` for as long as it keeps the handler. `relay_settings`
// (bridge/call_limits.hpp) is written into the relay: who may call at
// all, and how large each message may be.
using BridgeHandler = std::function<void(std::string_view message, ReplySink reply)>;
void install_script_bridge(WebKitUserContentManager* manager, BridgeHandler handle,
                           std::initializer_list<std::string_view> extra_main_world_scripts,
                           std::string_view relay_settings);

}  // namespace brindlex::host
