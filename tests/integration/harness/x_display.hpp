#pragma once
// A private desktop for one test: an Xvfb screen (no window manager unless
// a test starts one), a private D-Bus session bus, and a plain X client for
// reading what the program's window looks like to a window manager. They
// are the support library's, named here as the window tests know them.

#include "harness/program_run.hpp"
#include "support/session_bus.hpp"
#include "support/window_manager.hpp"
#include "support/x_client.hpp"
#include "support/x_server.hpp"

namespace brindlex::integration {

using support::find_window;
using support::ScreenArea;
using support::SessionBus;
using support::SizeHints;
using support::WindowId;
using support::WindowSize;
using support::XClient;
using support::XServer;
using support::XServerOptions;

}  // namespace brindlex::integration
