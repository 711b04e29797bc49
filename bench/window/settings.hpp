#pragma once
// How much the window benchmarks measure, from the command line.

#include <cstddef>
#include <optional>
#include <string>

namespace brindlex::bench::window {

struct Settings {
  int startup_runs = 9;
  int startup_breakdown_runs = 3;
  int distant_runs = 9;  // pairs of first and second starts, each side
  int heavy_runs = 4;    // the heavy application, likewise
  // Debian's Chromium, for its --app window beside ours; empty: none.
  std::string chromium = "/usr/bin/chromium";
  int memory_runs = 5;
  int call_launches = 6;
  int call_rounds = 3;
  int call_count = 2000;
  int call_warm = 1000;
  int transfer_launches = 3;
  int transfer_rounds = 3;
  int transfer_warm = 1;
  int list_launches = 2;
  int list_rounds = 3;
  std::size_t file_size = std::size_t{64} << 20;
  int list_count = 100000;
  std::string only;  // empty: everything
  std::string program = BRINDLEX_PROGRAM;
};

// The settings the arguments ask for; nothing when they cannot be read
// (the usage line is then printed).
std::optional<Settings> settings_from_arguments(int argc, char** argv);

}  // namespace brindlex::bench::window
