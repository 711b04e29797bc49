#pragma once
// One measured launch of either window against the bench desktop: a fresh
// home, the window started, its first report awaited while its memory and
// main loop are followed if asked, whether others disturbed it, and then
// the whole process tree ended.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_desktop.hpp"
#include "main_loop_probe.hpp"
#include "memory_sampler.hpp"
#include "settings.hpp"
#include "sides.hpp"
#include "support/child_process.hpp"
#include "support/loopback_server.hpp"

namespace brindlex::bench::window {

using Clock = std::chrono::steady_clock;

struct Launch {
  Side side = Side::program;
  std::string url = {};
  bool handler = false;                   // bare_webview answers script messages
  std::filesystem::path reply_file = {};  // bare_webview answers "read" with this file
  std::filesystem::path write_file = {};  // bare_webview writes other messages there
  bool timing_log = false;                // preload the reply timing library
  bool sample_memory = false;             // peak memory until the report plus 1 s
  bool follow_rounds = false;             // memory every 10 ms and main-loop pings, for the rounds
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
  // A home kept by the caller, for a start after another one; empty: a
  // fresh home, removed after the launch.
  std::filesystem::path home = {};
  // How long the program runs on after its report, before it is ended:
  // time for the engine to write its caches out.
  std::chrono::milliseconds linger = std::chrono::milliseconds(0);
  // Another browser's command instead of either window (side: bare, so
  // that no server address is set for it).
  std::vector<std::string> command = {};
};

struct Outcome {
  std::optional<support::Report> report;  // the first report, unless it was an error
  std::string failure;                    // why there is no report
  Clock::time_point started;
  double started_wall_ms = 0;  // the same moment on the wall clock, as the timing log has it
  std::optional<Clock::time_point> page_requested;  // the page named by the address
  std::vector<support::PageRequest> requests;       // every page request the server saw
  double peak_mib = 0;
  std::vector<MemorySample> memory;  // with follow_rounds
  std::vector<Ping> pings;           // with follow_rounds
  std::string timing_log;
  int number = 0;      // of the launch, from 1
  double others = 0;   // share of the processors others used meanwhile
  bool clean = false;  // others stayed under disturbed_share
};

class Launcher {
 public:
  Launcher(const Settings& settings, BenchDesktop& desktop, const std::atomic<bool>& interrupted)
      : m_settings(settings), m_desktop(desktop), m_interrupted(interrupted) {}

  Outcome launch(const Launch& launch);
  // Launches pairs, alternating which side goes first, until each side
  // has `wanted` undisturbed launches or `most` pairs were made. `body`
  // launches one side and says whether the launch was undisturbed.
  void alternate(int wanted, int most, const std::function<bool(Side)>& body);

  int launches() const { return m_launches; }
  int disturbed() const { return m_disturbed; }

 private:
  support::Environment environment(const std::filesystem::path& home, const Launch& launch) const;

  const Settings& m_settings;
  BenchDesktop& m_desktop;
  const std::atomic<bool>& m_interrupted;
  int m_launches = 0;
  int m_disturbed = 0;
  // Past this, disturbed launches are no longer made up for: on a machine
  // that stays busy the bench still ends in reasonable time.
  Clock::time_point m_retry_deadline = Clock::now() + std::chrono::minutes(20);
};

// "  (disturbed: others used 23 %)", or nothing for a clean launch.
std::string disturbance(const Outcome& outcome);
void note_failure(const char* what, Side side, const Outcome& outcome);

}  // namespace brindlex::bench::window
