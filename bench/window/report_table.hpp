#pragma once
// The report of the window benchmarks: one table of every measure with
// its target, the details behind them, and the SUMMARY lines that
// bench/run-benchmarks.sh gathers.

#include <string>

#include "results.hpp"
#include "settings.hpp"

namespace brindlex::bench::window {

// What the report says about the run as a whole.
struct RunContext {
  std::string server_origin;
  std::string load_before;  // load average before the first launch
  int launches = 0;
  int disturbed = 0;
};

void print_report(const Results& results, const Settings& settings, const RunContext& context);

}  // namespace brindlex::bench::window
