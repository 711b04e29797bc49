#pragma once
// Whether others' work disturbed a measured launch.

#include <sys/types.h>

#include <functional>
#include <vector>

#include "process_tree.hpp"

namespace brindlex::bench::window {

// How much of the machine other people's processes used over a stretch
// of time: all the processors' busy time, less ours (this process, the
// children it has reaped, and the processes `ours` lists, with what they
// have reaped).
class ForeignCpu {
 public:
  explicit ForeignCpu(std::function<std::vector<pid_t>()> ours);
  // The share of all processors others used since construction, 0 to 1.
  double share() const;

 private:
  struct Reading {
    double busy = 0;  // seconds, all processors
    double ours = 0;  // seconds
  };
  Reading read() const;

  std::function<std::vector<pid_t>()> m_ours;
  Reading m_start;
  Clock::time_point m_started;
};

}  // namespace brindlex::bench::window
