#pragma once

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace brindlex::testing {

// Ends the test process if a call that must return at once blocks: a hung
// test fails instead of stalling the run.
#if defined(_WIN32)
// Windows has no alarm: there the test's own time limit under CTest ends
// a test that hangs.
class Watchdog {
 public:
  explicit Watchdog(unsigned = 20) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};
#else
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds = 20) { ::alarm(seconds); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() { ::alarm(0); }
};
#endif

}  // namespace brindlex::testing
