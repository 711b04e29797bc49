#pragma once
// Every figure the window benchmarks gather, by measure and side.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "statistics.hpp"

namespace brindlex::bench::window {

// Samples of steps named as they were first seen, in that order.
struct LabelledSamples {
  std::vector<std::string> labels;
  std::map<std::string, Samples> samples;
  Samples& operator[](const std::string& label) {
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
    return samples[label];
  }
};

// What the rounds of one large transfer gave.
struct TransferResults {
  Samples ms;         // one round
  Samples extra_mib;  // the most the tree's memory grew during a round
  Samples stall_ms;   // the longest stall of the window's main loop in a round
  std::vector<std::string> step_labels;  // in order of first appearance
  std::map<std::string, Samples> steps;
};

// Start-ups through the latency relay, with the application page, at one
// cache state; ms from exec unless said otherwise.
struct DistantStartResults {
  Samples connected_ms;   // the first connection to the server was opened
  Samples navigation_ms;  // the application page's navigation began
  Samples requested_ms;   // the server was asked for the page
  Samples response_ms;    // the page's first byte arrived (responseStart)
  Samples load_ms;        // its load event began
  Samples in_page_ms;     // navigation start -> load event
  Samples page_fetches;    // requests for the page that reached the server
  Samples script_fetches;  // requests for the script that reached the server
  Samples connections;     // connections opened through the relay
};

// Starts of the heavy application at one cache state: exec -> its first
// interactive screen reported, and where the time went (ms from exec),
// for both windows and for Chromium's --app window.
struct HeavyStartResults {
  Samples interactive_ms;
  std::vector<Sample> chromium_ms;
  LabelledSamples steps;           // the windows'
  LabelledSamples chromium_steps;  // Chromium's, under `program`
};

struct Results {
  Samples startup_ms;    // exec → the page's load report arrived
  Samples requested_ms;  // exec → the server was asked for the page
  std::vector<Sample> chromium_startup_ms;  // the same in Chromium --app, its profile made
  // Both windows' start-up steps, ms from exec, in runs with the timing
  // library.
  LabelledSamples startup_steps;
  DistantStartResults cold;  // first start: empty caches
  DistantStartResults warm;  // second start in the same home
  HeavyStartResults heavy_cold;  // the heavy application, first start
  HeavyStartResults heavy_warm;  // and second start in the same home
  Samples peak_mib;
  Samples calls_ms;  // one round of small calls
  Samples call_send_us;     // page: sending one call, in µs
  Samples call_handler_us;  // native: message in → reply handed over, in µs (timing library)
  TransferResults read;
  TransferResults write;
  TransferResults list;  // the program only
};

}  // namespace brindlex::bench::window
