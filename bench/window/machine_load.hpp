#pragma once
// How busy the shared machine is around the measured launches.

#include <atomic>
#include <string>

namespace brindlex::bench::window {

// Others' work (builds, tests) on these two processors spreads the times
// far more than anything in the programs does. Each launch measures how
// much of the machine others used meanwhile; a launch where they took more
// than this share is "disturbed", and is repeated while the budget lasts.
constexpr double disturbed_share = 0.10;

// Waits a little for a quiet moment before a launch, so that fewer
// launches are disturbed and repeated; no longer once `interrupted`.
void wait_for_quiet_machine(const std::atomic<bool>& interrupted);

// "0.52 (1 min), 0.61 (5 min)"
std::string load_average();

}  // namespace brindlex::bench::window
