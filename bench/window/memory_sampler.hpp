#pragma once
// The memory of a whole process tree over time, sampled from /proc.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace brindlex::bench::window {

// The resident memory of a tree at one moment, in wall-clock ms (as the
// pages time themselves).
struct MemorySample {
  double wall_ms = 0;
  std::uint64_t kib = 0;
};

// Samples the resident memory of a whole tree on its own thread and keeps
// the largest sum seen, and every sample.
class MemorySampler {
 public:
  MemorySampler(std::function<std::vector<pid_t>()> find, std::chrono::milliseconds period);
  MemorySampler(const MemorySampler&) = delete;
  MemorySampler& operator=(const MemorySampler&) = delete;
  ~MemorySampler();

  // Stops sampling; the peak in KiB.
  std::uint64_t stop();
  // Every sample, in order; complete once stopped.
  const std::vector<MemorySample>& timeline() const { return m_timeline; }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<std::uint64_t> m_peak{0};
  std::vector<MemorySample> m_timeline;
  std::thread m_thread;
};

// Wall-clock milliseconds since the epoch.
double wall_ms();

}  // namespace brindlex::bench::window
