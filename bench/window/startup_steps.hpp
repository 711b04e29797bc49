#pragma once
// Where one start-up's time went, from the timing library's log of that
// launch (see reply_timing.cpp): each step the window took, in ms from
// exec, for the program and the bare window alike. Steps a window does
// not take (the bare window has no loader page) are left out.

#include <optional>

#include "round_timing.hpp"

namespace brindlex::bench::window {

// `exec_wall_ms`: the launch's exec on the wall clock; `server_asked_ms`
// and `loaded_ms`: from exec, as the bench server saw them.
Steps startup_steps(const std::vector<TimingEvent>& events, double exec_wall_ms, std::optional<double> server_asked_ms,
                    double loaded_ms);

}  // namespace brindlex::bench::window
