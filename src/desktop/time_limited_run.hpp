#pragma once
// Runs a desktop helper program and waits for it, but never longer than a
// time limit: the caller holds a queue that other calls wait on, and a
// helper that hangs must not hold it for good.

#include <chrono>
#include <span>
#include <string>

namespace brindlex {

enum class RunEnd {
  exited,       // whatever its status
  not_started,  // not found, or could not be started
  stopped,      // killed at the time limit
};

// Starts `command[0]`, looked up through PATH, with the rest as its
// arguments and no shell. Its input is empty and its output dropped; its
// error messages go where ours go. At `limit` it is killed together with
// anything it started.
RunEnd run_with_time_limit(std::span<const std::string> command, std::chrono::milliseconds limit);

}  // namespace brindlex
