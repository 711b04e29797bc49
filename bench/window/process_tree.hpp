#pragma once
// Child processes of the window benchmarks: started with a clean
// environment, in their own process group, and ended together with
// everything they started (WebKit's web and network processes included).

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brindlex::bench::window {

using Clock = std::chrono::steady_clock;

struct SpawnOptions {
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // "NAME=value", nothing inherited
  std::filesystem::path directory;       // working folder; empty: ours
  std::filesystem::path log;             // stdout and stderr, appended
  bool capture_stdout = false;           // then read it with read_line()
};

class Child {
 public:
  explicit Child(const SpawnOptions& options);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return m_pid; }
  // Taken just before the exec, the zero of every start-up time.
  Clock::time_point started() const { return m_started; }
  // Whether the process has ended (it is left for end() to reap).
  bool exited() const;
  // One line of the captured output, without its line break.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // SIGTERM to the process, then SIGKILL to whatever of its tree is still
  // there after `grace`; returns once all of it is gone. `find` names the
  // tree when its own descendants do not (see processes_since).
  void end(const std::function<std::vector<pid_t>()>& find = {},
           std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

 private:
  pid_t m_pid = -1;
  int m_stdout = -1;
  std::string m_pending;
  Clock::time_point m_started;
};

// `root` and all its descendants; zombies only when asked for, since
// they use no memory but must still be reaped.
std::vector<pid_t> process_tree(pid_t root, bool with_zombies = false);

// Our descendants that are not in `known` nor below one of them. We are
// the subreaper: whatever a program starts stays below us even when it is
// started through a process that exits at once, or outlives the program.
std::vector<pid_t> processes_since(const std::vector<pid_t>& known, bool with_zombies = false);
// SIGTERM to `first` (to all that `find` lists when `first` is 0), then
// SIGKILL to whatever is still listed after `grace`; reaps what is ours.
void end_processes(pid_t first, const std::function<std::vector<pid_t>()>& find,
                   std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

// Resident set (VmRSS) in KiB; 0 when gone.
std::uint64_t resident_kib(pid_t pid);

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
