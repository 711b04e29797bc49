#pragma once
// The process tree of a program under measure: WebKit's web and network
// processes, and what they start, even when that outlives the program.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace brindlex::bench::window {

using Clock = std::chrono::steady_clock;

// `root` and all its descendants; zombies only when asked for, since
// they use no memory but must still be reaped.
std::vector<pid_t> process_tree(pid_t root, bool with_zombies = false);

// Our descendants that are not in `known` nor below one of them. We are
// the subreaper: whatever a program starts stays below us even when it is
// started through a process that exits at once, or outlives the program.
std::vector<pid_t> processes_since(const std::vector<pid_t>& known, bool with_zombies = false);
// SIGTERM to `first` (to all that `find` lists when `first` is 0), then
// SIGKILL to whatever is still listed after `grace`; reaps what is ours,
// but `first`, which the support::Process that started it reaps.
void end_processes(pid_t first, const std::function<std::vector<pid_t>()>& find,
                   std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

// Resident set (VmRSS) in KiB; 0 when gone.
std::uint64_t resident_kib(pid_t pid);

}  // namespace brindlex::bench::window
