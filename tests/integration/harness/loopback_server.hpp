#pragma once
// Web servers on loopback for the pages under test (see
// support/loopback_server.hpp), named as the window tests know them.

#include "harness/wait.hpp"
#include "support/loopback_server.hpp"

namespace brindlex::integration {

using support::LoopbackServer;
using support::PageRequest;
using support::Report;
using support::ReportBox;
using support::Response;
using support::ServerOptions;

}  // namespace brindlex::integration
