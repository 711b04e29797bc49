#pragma once
// What one measured round of a page tells once set beside what the
// program did meanwhile: where the time went (from the reply timing log),
// how much memory grew and how long the main loop stalled.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "main_loop_probe.hpp"
#include "memory_sampler.hpp"

namespace brindlex::bench::window {

// One line of the reply timing log (see reply_timing.cpp).
struct TimingEvent {
  std::string name;
  double start_ms = 0;  // wall clock
  double end_ms = 0;
  std::size_t length = 0;
  std::string head;
};

std::vector<TimingEvent> parse_timing_log(const std::string& text);

// One measured round of a page, in the page's wall-clock ms.
struct Round {
  double ms = 0;
  double start = 0;
  double end = 0;
};

// Where the time of one round went, as far as it can be seen from outside
// the program: labelled steps in ms, in order. Empty when the round's
// events were not all seen.
using Steps = std::vector<std::pair<std::string, double>>;

enum class Transfer { read, write, list };
const char* transfer_name(Transfer transfer);

// `ours`: the round ran in the program, not in the bare window.
Steps steps_of(Transfer transfer, bool ours, const Round& round, const std::vector<TimingEvent>& events);

// The most the tree's memory grew during a round over what it held just
// before, in MiB; NaN without samples.
double extra_memory_mib(const std::vector<MemorySample>& timeline, const Round& round);

// The longest wait of a ping sent during the round, in ms; NaN if none
// was sent. A ping never answered counts as waiting until the end of the
// probe, which the round's own end bounds from below.
double longest_stall_ms(const std::vector<Ping>& pings, const Round& round);

}  // namespace brindlex::bench::window
