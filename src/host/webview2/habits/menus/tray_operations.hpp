#pragma once
// The `host:tray|*` operations on Windows, read with the same argument
// readers and answering the same texts as on Linux. Pictures come as a
// file's path or as bytes; this host has no image handles yet.

#include <string_view>

#include "base/arguments.hpp"
#include "bridge/responder.hpp"
#include "host/webview2/habits/menus/tray_icons.hpp"

namespace brindlex::windows {

// False when `name` is not a tray operation; the responder is then left
// unanswered.
bool run_tray_operation(std::string_view name, const CallArguments& arguments, TrayIcons& trays,
                        Responder& responder);

}  // namespace brindlex::windows
