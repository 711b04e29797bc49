#pragma once
// How long a window's main loop leaves the window manager's ping
// unanswered. GTK answers _NET_WM_PING from its main loop, so a ping sent
// while the loop is busy waits for it: the longest wait is the longest
// stall, to within the interval between pings. Works the same on any GTK
// program, with nothing added to it; the bench's screen has no window
// manager, so nobody else answers.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace brindlex::bench::window {

struct Ping {
  double sent_wall_ms = 0;
  double waited_ms = -1;  // -1: never answered
};

class MainLoopProbe {
 public:
  // Pings the visible top-level window of process `program` on `display`
  // every `interval`, once it has one.
  MainLoopProbe(std::string display, pid_t program, std::chrono::milliseconds interval);
  MainLoopProbe(const MainLoopProbe&) = delete;
  MainLoopProbe& operator=(const MainLoopProbe&) = delete;
  ~MainLoopProbe();

  // Stops pinging; every ping sent, in order.
  std::vector<Ping> stop();

 private:
  void run(const std::string& display, pid_t program, std::chrono::milliseconds interval);

  std::atomic<bool> m_stop{false};
  std::vector<Ping> m_pings;
  std::thread m_thread;
};

}  // namespace brindlex::bench::window
