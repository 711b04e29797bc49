#pragma once
// Waiting in the window tests: the shared bounded waits (see
// support/deadline.hpp) and the usual bound for one step of a test.

#include "support/deadline.hpp"

namespace brindlex::integration {

using namespace std::chrono_literals;
using support::Deadline;
using support::iterate_until;

// The usual bound for one step of a test (a page load, a report, an exit).
inline Deadline step_deadline() { return Deadline(30s); }

}  // namespace brindlex::integration
