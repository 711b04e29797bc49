/*
 * Runs the benchmark's measures one after another and files their figures into one Results. run()
 * picks the measures; a measure typically hands m_launcher.alternate a callback that launches a
 * window for the given Side, stores samples tagged with the launch number and its clean flag, and
 * returns whether that launch counts. Chromium's plain start-ups and the listing, which have one
 * side only, loop here themselves. A launch without a report leaves a failure note and no samples.
 * Durations start at outcome.started, and times taken inside a page are moved onto that base
 * through the wall clock. The transfers work on files the constructor has prepared.
 */
#include "measured_runs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include "scratch_files.hpp"
#include "startup_steps.hpp"

namespace brindlex::bench::window {

using namespace std::chrono_literals;

namespace {

// Keeps fractions of a millisecond, so 1500 µs gives 1.5; the result is negative when `to` lies
// before `from`.
double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

// Settings, desktop, launcher and the interrupt flag are held by reference, so all four must
// outlive this object.
MeasuredRuns::MeasuredRuns(const Settings& settings, BenchDesktop& desktop, Launcher& launcher,
                           const std::atomic<bool>& interrupted)
    : m_settings(settings), m_desktop(desktop), m_launcher(launcher), m_interrupted(interrupted) {
  m_table_file = m_desktop.work() / "table.md";
  // The returned count goes to the read page as its `length`, next to the path; it is not assumed
  // to equal file_size.
  m_table_units = write_table_file(m_table_file, m_settings.file_size);
  m_written_file = m_desktop.work() / "written.md";
  m_list_folder = m_desktop.work() / "list";
  // The same choice as wanted("list") makes in run(), without the interrupt: a run that skips the
  // listing is spared writing its files.
  if (m_settings.only.empty() || m_settings.only == "list") write_list_folder(m_list_folder, m_settings.list_count);
}

Results MeasuredRuns::run() {
  Results results;
  // Asked again before each measure, so an interrupt skips those still to come while run() returns
  // what has been gathered. An empty `only` selects every name passed here; "steps" is tested
  // apart because a full run already has it inside measure_startup().
  const auto wanted = [this](const char* name) {
    return !m_interrupted.load() && (m_settings.only.empty() || m_settings.only == name);
  };
  if (wanted("startup")) {
    std::fprintf(stderr, "window_bench: start-up and memory...\n");
    measure_startup(results);
  }
  // Part of the start-up's measures, or alone.
  if (m_settings.only == "steps" && !m_interrupted.load()) {
    std::fprintf(stderr, "window_bench: start-up steps...\n");
    measure_startup_steps(m_desktop.server().origin() + "/start.html", results);
  }
  // Runs with the start-up measures or alone as "network"; the `or` keeps it to one run either
  // way.
  if (wanted("startup") || wanted("network")) {
    std::fprintf(stderr, "window_bench: start-up through 40 ms round trips, first and second start...\n");
    measure_distant_startup(results);
  }
  if (wanted("heavy")) {
    std::fprintf(stderr, "window_bench: a heavy application through 40 ms round trips, first and second start...\n");
    measure_heavy(results);
  }
  if (wanted("calls")) {
    std::fprintf(stderr, "window_bench: small calls...\n");
    measure_calls(results);
  }
  if (wanted("read")) {
    std::fprintf(stderr, "window_bench: large read...\n");
    measure_transfer(Transfer::read, results.read);
  }
  if (wanted("write")) {
    std::fprintf(stderr, "window_bench: large write...\n");
    measure_transfer(Transfer::write, results.write);
  }
  if (wanted("list")) {
    std::fprintf(stderr, "window_bench: large listing...\n");
    measure_transfer(Transfer::list, results.list);
  }
  return results;
}

// Takes three sets of figures in separate launches: plain start-up times, then the Chromium and
// step breakdowns, then memory. The plain launches carry neither the timing library nor the memory
// sampler, so their times are free of both.
void MeasuredRuns::measure_startup(Results& results) {
  const std::string url = m_desktop.server().origin() + "/start.html";
  // One unmeasured pair first: the first start after a build pays for
  // reading the libraries from disk.
  m_launcher.alternate(1, 1, [&](Side side) { return m_launcher.launch({.side = side, .url = url, .timeout = 30s}).clean; });
  m_launcher.alternate(m_settings.startup_runs, m_settings.startup_runs * 5 / 2, [&](Side side) {
    const Outcome outcome = m_launcher.launch({.side = side, .url = url, .timeout = 30s});
    if (!outcome.report) {
      note_failure("start-up", side, outcome);
      return false;
    }
    // The start-up time ends when the page's report is received, not when the page was requested;
    // that earlier moment is kept separately below.
    const double ms = ms_between(outcome.started, outcome.report->received);
    // A disturbed launch is stored too, marked by its clean flag, while the callback's result
    // tells the launcher it was not clean.
    results.startup_ms[side].push_back({ms, outcome.number, outcome.clean});
    // The request time is optional, so requested_ms can hold fewer samples than startup_ms; the
    // launch number still ties the two together.
    if (outcome.page_requested) {
      results.requested_ms[side].push_back(
          {ms_between(outcome.started, *outcome.page_requested), outcome.number, outcome.clean});
    }
    std::fprintf(stderr, "  start-up %-7s %6.0f ms%s\n", side_name(side), ms, disturbance(outcome).c_str());
    return outcome.clean;
  });
  measure_chromium_startup(url, results);
  measure_startup_steps(url, results);
  // Memory apart: sampling /proc costs processor time the start-up
  // times should not carry.
  m_launcher.alternate(m_settings.memory_runs, m_settings.memory_runs * 2, [&](Side side) {
    const Outcome outcome = m_launcher.launch({.side = side, .url = url, .sample_memory = true, .timeout = 30s});
    if (!outcome.report) {
      note_failure("memory", side, outcome);
      return false;
    }
    // Memory hardly depends on others' work: every launch counts.
    results.peak_mib[side].push_back({outcome.peak_mib, outcome.number, true});
    std::fprintf(stderr, "  memory   %-7s %6.0f MiB\n", side_name(side), outcome.peak_mib);
    return true;
  });
}

// Where each window's time goes, in runs of their own: the timing library
// is not in the plain start-ups.
void MeasuredRuns::measure_startup_steps(const std::string& url, Results& results) {
  m_launcher.alternate(m_settings.startup_breakdown_runs, m_settings.startup_breakdown_runs * 2, [&](Side side) {
    const Outcome outcome = m_launcher.launch({.side = side, .url = url, .timing_log = true, .timeout = 30s});
    if (!outcome.report) {
      note_failure("start-up steps", side, outcome);
      return false;
    }
    // Stays empty when no page request was recorded, so startup_steps() is told that the figure is
    // absent instead of getting a made-up time.
    std::optional<double> asked;
    if (outcome.page_requested) asked = ms_between(outcome.started, *outcome.page_requested);
    std::string line;
    // The log's events are on the wall clock while the last two arguments count from the launch;
    // started_wall_ms is what lets the two be put on one scale.
    for (const auto& [label, ms] : startup_steps(parse_timing_log(outcome.timing_log), outcome.started_wall_ms, asked,
                                                 ms_between(outcome.started, outcome.report->received))) {
      // Filed by label first and side second, so one step can be compared across the two windows.
      results.startup_steps[label][side].push_back({ms, outcome.number, outcome.clean});
      line += " " + format("%.0f", ms);
    }
    std::fprintf(stderr, "  steps    %-7s%s ms%s\n", side_name(side), line.c_str(), disturbance(outcome).c_str());
    return outcome.clean;
  });
}

void MeasuredRuns::measure_distant_startup(Results& results) {
  LatencyProxy& distant = m_desktop.distant();
  const std::string url = distant.origin() + "/app.html";
  // One start, from the figures the page and the server give; false when
  // it failed or was disturbed.
  const auto start = [&](Side side, const std::filesystem::path& home, DistantStartResults& into, const char* name) {
    // The result is dropped on purpose: connections left from earlier launches must not be counted
    // among those taken after this one.
    distant.take_connections();
    // Lingering lets the engine write the script into its cache before it
    // is ended, as it would when the user works on.
    const Outcome outcome = m_launcher.launch({.side = side, .url = url, .timeout = 30s, .home = home, .linger = 1500ms});
    if (!outcome.report) {
      note_failure(name, side, outcome);
      return false;
    }
    const auto& body = outcome.report->body;
    const auto& timing = body["timing"];
    // Both values are wall-clock milliseconds, so the difference is the time from launch to the
    // start of navigation. With a launch at 1000000 and an origin of 1000350, navigation is 350; a
    // responseStart of 120 in the page then becomes 470 ms after launch. A timing field the page
    // left out counts as 0, which makes at() return the navigation time itself.
    const double navigation = body.value("origin", 0.0) - outcome.started_wall_ms;
    const auto at = [&](const char* field) { return navigation + timing.value(field, 0.0); };
    // NaN stands for a figure this start did not have. It is left out here, so a list of samples
    // holds real numbers only and may be shorter than the number of starts.
    const auto keep = [&](Samples& samples, double value) {
      if (!std::isnan(value)) samples[side].push_back({value, outcome.number, outcome.clean});
    };
    keep(into.navigation_ms, navigation);
    if (outcome.page_requested) keep(into.requested_ms, ms_between(outcome.started, *outcome.page_requested));
    keep(into.response_ms, at("responseStart"));
    keep(into.load_ms, at("loadEventStart"));
    // Without the navigation time added: this is the page's own share, which leaves out what the
    // window took to get going.
    keep(into.in_page_ms, timing.value("loadEventStart", 0.0));
    // Counted from the requests recorded for this launch, not from the page: a start that takes
    // the script from its cache without asking adds 0, one that fetches it adds 1.
    const auto fetches = std::count_if(outcome.requests.begin(), outcome.requests.end(),
                                       [](const support::PageRequest& request) { return request.path == "/app.js"; });
    keep(into.script_fetches, static_cast<double>(fetches));
    keep(into.page_fetches, static_cast<double>(std::count_if(
                                outcome.requests.begin(), outcome.requests.end(),
                                [](const support::PageRequest& request) { return request.path == "/app.html"; })));
    const auto connections = distant.take_connections();
    keep(into.connections, static_cast<double>(connections.size()));
    std::string opened;
    for (const auto& accepted : connections) opened += " " + format("%.0f", ms_between(outcome.started, accepted));
    // front() may not be called on an empty vector, so a start without connections passes NaN,
    // which keep() drops.
    keep(into.connected_ms, connections.empty() ? std::nan("") : ms_between(outcome.started, connections.front()));
    std::fprintf(stderr, "  %-6s %-7s exec -> navigation %5.0f, page asked %5.0f, response %5.0f, load %5.0f ms;"
                 " in page %4.0f ms, script fetched %ld, connections at%s%s\n",
                 name, side_name(side), navigation,
                 outcome.page_requested ? ms_between(outcome.started, *outcome.page_requested) : std::nan(""),
                 at("responseStart"), at("loadEventStart"), timing.value("loadEventStart", 0.0),
                 static_cast<long>(fetches), opened.c_str(), disturbance(outcome).c_str());
    return outcome.clean;
  };
  m_launcher.alternate(m_settings.distant_runs, m_settings.distant_runs * 5 / 2, [&](Side side) {
    // Both starts in one home of their own: the second finds what the
    // first left in the caches.
    const ScratchFolder home(m_desktop.work() / "distant-home-XXXXXX");
    // The order matters: the cold start has to fill the home before the warm one uses it. Keeping
    // the results in two variables also means the second start runs after a disturbed or failed
    // first one, unless interrupted.
    const bool cold = start(side, home.path(), results.cold, "first");
    const bool warm = !m_interrupted.load() && start(side, home.path(), results.warm, "second");
    // The pair counts as clean only when both starts were, though each start has already stored
    // its samples under its own flag.
    return cold && warm;
  });
}

bool MeasuredRuns::chromium_present() const {
  // X_OK asks for a file this user may execute, so a path that exists but cannot be run also
  // counts as missing.
  const bool present = !m_settings.chromium.empty() && ::access(m_settings.chromium.c_str(), X_OK) == 0;
  if (!present) std::fprintf(stderr, "  (%s is missing: no Chromium figures)\n", m_settings.chromium.c_str());
  return present;
}

std::vector<std::string> MeasuredRuns::chromium_command(const std::string& url,
                                                        const std::filesystem::path& home) const {
  // A profile directory of its own keeps Chromium from passing the URL to an instance already
  // running on another profile and exiting. The other switches keep first-run and default-browser
  // prompts, the desktop's keyring and background traffic out of the measured start.
  std::vector<std::string> command{m_settings.chromium, "--app=" + url, "--user-data-dir=" + (home / "chromium").string(),
                                   "--no-first-run", "--no-default-browser-check", "--password-store=basic",
                                   "--disable-background-networking", "--window-size=1280,800"};
  // As root, Chromium runs only without its sandbox.
  if (::geteuid() == 0) command.emplace_back("--no-sandbox");
  return command;
}

// The same small page in Chromium's --app window, with a profile it has
// already made (a user's Chromium has one): its first start writes it.
void MeasuredRuns::measure_chromium_startup(const std::string& url, Results& results) {
  // The interrupt is tested first, so a run being stopped does not also print that Chromium is
  // missing.
  if (m_interrupted.load() || !chromium_present()) return;
  const ScratchFolder home(m_desktop.work() / "chromium-home-XXXXXX");
  const auto start = [&] {
    // A launch needs a side, and Side::bare only fills that place: the command names Chromium, and
    // the samples go to a list that has no sides.
    return m_launcher.launch({.side = Side::bare, .url = url, .timeout = 60s, .home = home.path(), .linger = 500ms,
                              .command = chromium_command(url, home.path())});
  };
  // Its outcome is ignored: this start is there to create the profile in `home`, which all the
  // measured starts below then share.
  start();
  int clean = 0;
  // Ends at startup_runs clean starts or at two and a half times as many attempts, rounded down: 5
  // wanted starts allow 12 attempts. Failed and disturbed starts use up an attempt without raising
  // `clean`, so a busy machine cannot keep the loop going for ever.
  for (int attempt = 0; attempt < m_settings.startup_runs * 5 / 2 && clean < m_settings.startup_runs; ++attempt) {
    if (m_interrupted.load()) return;
    const Outcome outcome = start();
    if (!outcome.report) {
      note_failure("start-up, Chromium", Side::bare, outcome);
      continue;
    }
    const double ms = ms_between(outcome.started, outcome.report->received);
    results.chromium_startup_ms.push_back({ms, outcome.number, outcome.clean});
    if (outcome.clean) ++clean;
    std::fprintf(stderr, "  start-up chromium %6.0f ms%s\n", ms, disturbance(outcome).c_str());
  }
}

void MeasuredRuns::measure_heavy(Results& results) {
  LatencyProxy& distant = m_desktop.distant();
  const std::string url = distant.origin() + "/heavy.html";
  // Asked once before the launches, so a missing Chromium is reported once and not again for every
  // pair.
  const bool chromium = chromium_present();
  // One start; false when it failed or was disturbed. Chromium's figures
  // go under `program` in its own samples.
  const auto start = [&](Side side, bool other, const std::filesystem::path& home, HeavyStartResults& into,
                         const char* name) {
    // Left empty for the two windows; only Chromium's launches bring a command line of their own.
    const std::vector<std::string> command = other ? chromium_command(url, home) : std::vector<std::string>{};
    const Outcome outcome = m_launcher.launch(
        {.side = side, .url = url, .timeout = 60s, .home = home, .linger = 1500ms, .command = command});
    const char* who = other ? "chromium" : side_name(side);
    if (!outcome.report) {
      note_failure(name, other ? Side::bare : side, outcome);
      return false;
    }
    const auto& body = outcome.report->body;
    const auto& marks = body["marks"];
    const double navigation = body.value("origin", 0.0) - outcome.started_wall_ms;
    const double total = ms_between(outcome.started, outcome.report->received);
    // Each entry is a point in time since the launch, not a duration, so a step's own cost is the
    // difference from the one before. With navigation at 400, a script that arrived at 900 in the
    // page stands at 1300 and its `script` mark of 1000 at 1400: parsing, compiling and running
    // took 100 ms. The last entry uses the report's arrival instead of a page mark.
    const Steps steps{
        {"navigation to the page starts", navigation},
        {"the page's response has arrived", navigation + body["timing"].value("responseEnd", 0.0)},
        {"its 10 MB script has arrived (network or cache)",
         body["script"].is_object() ? navigation + body["script"].value("responseEnd", 0.0) : std::nan("")},
        {"the script parsed, compiled and run", navigation + marks.value("script", 0.0)},
        {"grid and cells built", navigation + marks.value("built", 0.0)},
        {"first layout", navigation + marks.value("layout", 0.0)},
        {"first frame", navigation + marks.value("frame", 0.0)},
        {"its interactive signal reported", total},
    };
    LabelledSamples& labelled = other ? into.chromium_steps : into.steps;
    std::string line;
    for (const auto& [label, ms] : steps) {
      // A NaN step, such as a script the page has no timing for, still appears on the printed line
      // but is not stored.
      if (!std::isnan(ms)) labelled[label][other ? Side::program : side].push_back({ms, outcome.number, outcome.clean});
      line += " " + format("%.0f", ms);
    }
    if (other) {
      into.chromium_ms.push_back({total, outcome.number, outcome.clean});
    } else {
      into.interactive_ms[side].push_back({total, outcome.number, outcome.clean});
    }
    std::fprintf(stderr, "  %-6s %-8s%s ms%s\n", name, who, line.c_str(), disturbance(outcome).c_str());
    return outcome.clean;
  };
  const auto pair = [&](Side side, bool other) {
    const ScratchFolder home(m_desktop.work() / "heavy-home-XXXXXX");
    // Cold and warm share one home, as in the distant start-up, and each pair gets a fresh one.
    // Chromium's profile lies under that home too, so its second start finds the cache its first
    // one left.
    const bool cold = start(side, other, home.path(), results.heavy_cold, "first");
    const bool warm = !m_interrupted.load() && start(side, other, home.path(), results.heavy_warm, "second");
    return cold && warm;
  };
  m_launcher.alternate(m_settings.heavy_runs, m_settings.heavy_runs * 3 / 2, [&](Side side) {
    // Only the window's own pair decides the result. The Chromium pair below has its return value
    // ignored, so a disturbed Chromium start does not make the bare window's pair count as
    // disturbed.
    const bool clean = pair(side, false);
    // Chromium after the bare window each time, whichever went first.
    if (chromium && side == Side::bare && !m_interrupted.load()) pair(Side::bare, true);
    return clean;
  });
}

void MeasuredRuns::measure_calls(Results& results) {
  m_launcher.alternate(m_settings.call_launches, m_settings.call_launches * 2, [&](Side side) {
    // The page learns what to do from its query alone. The folder is encoded because a space or
    // `&` in its path would otherwise break the query apart.
    const std::string url = m_desktop.server().origin() + "/calls.html?mode=" + (side == Side::program ? "ours" : "bare") +
                            "&path=" + url_encode(m_desktop.work().string()) +
                            "&count=" + std::to_string(m_settings.call_count) +
                            "&rounds=" + std::to_string(m_settings.call_rounds) +
                            "&warm=" + std::to_string(m_settings.call_warm);
    const Outcome outcome = m_launcher.launch({.side = side, .url = url, .handler = true, .timeout = 120s});
    if (!outcome.report) {
      note_failure("small calls", side, outcome);
      return false;
    }
    std::string line;
    // Every entry of `times` becomes a sample of its own, so one launch can add several that share
    // a launch number.
    for (const auto& time : outcome.report->body["times"]) {
      results.calls_ms[side].push_back({time.get<double>(), outcome.number, outcome.clean});
      line += " " + format("%.0f", time.get<double>());
    }
    // Milliseconds for the whole batch turned into microseconds per call: 20 ms spent sending 1000
    // calls gives 20 µs.
    results.call_send_us[side].push_back(
        {outcome.report->body.value("sendMs", 0.0) * 1000 / m_settings.call_count, outcome.number, outcome.clean});
    std::fprintf(stderr, "  calls    %-7s %s ms%s\n", side_name(side), line.c_str(), disturbance(outcome).c_str());
    return outcome.clean;
  });

  // The native half, in launches of their own with the timing library: from
  // the handler reading the message to the reply handed to WebKit.
  m_launcher.alternate(1, 1, [&](Side side) {
    // One round is enough here: the figure comes from the many calls inside it, not from comparing
    // rounds.
    const std::string url = m_desktop.server().origin() + "/calls.html?mode=" + (side == Side::program ? "ours" : "bare") +
                            "&path=" + url_encode(m_desktop.work().string()) +
                            "&count=" + std::to_string(m_settings.call_count) +
                            "&rounds=1&warm=" + std::to_string(m_settings.call_warm);
    const Outcome outcome = m_launcher.launch({.side = side, .url = url, .handler = true, .timing_log = true, .timeout = 120s});
    if (!outcome.report) {
      note_failure("small calls, native half", side, outcome);
      return false;
    }
    const auto events = parse_timing_log(outcome.timing_log);
    std::vector<double> handler_us;
    for (auto at = events.begin(); at != events.end(); ++at) {
      // Picks out the events that read a benchmark call. The two windows receive different
      // messages, so the text to look for depends on the side; other to_string events are passed
      // over.
      const bool request = at->name == "to_string" &&
                           (side == Side::program ? at->head.find("[\"dir_") != std::string::npos : at->head == "x");
      if (!request) continue;
      // Pairs a request with the first return_value at or after it in the log. That is right as
      // long as a message is answered before the next one is read; overlapping calls would share
      // one reply.
      const auto reply = std::find_if(at, events.end(), [](const TimingEvent& event) { return event.name == "return_value"; });
      if (reply != events.end()) handler_us.push_back((reply->end_ms - at->start_ms) * 1000);
    }
    // One sample per launch, the median, so a few slow calls do not shift it: 12, 13 and 90 µs
    // give 13. With no matched call there is nothing to take a median of, and the launch adds no
    // sample.
    if (!handler_us.empty()) results.call_handler_us[side].push_back({median(handler_us), outcome.number, outcome.clean});
    return outcome.clean;
  });
}

// Read, write and listing share one launch-and-collect callback and differ in the page's query,
// the files handed to the launch and who takes part. Unlike the start-up measures, these launches
// always carry the timing log and follow the rounds, because time, memory, stalls and steps all
// come from the same round.
void MeasuredRuns::measure_transfer(Transfer transfer, TransferResults& results) {
  const bool list = transfer == Transfer::list;
  const auto body = [&](Side side) {
    const std::string mode = side == Side::program ? "ours" : "bare";
    std::string url = m_desktop.server().origin() + "/" + transfer_name(transfer) + ".html?mode=" + mode +
                      "&rounds=" + std::to_string(list ? m_settings.list_rounds : m_settings.transfer_rounds) +
                      "&warm=" + std::to_string(m_settings.transfer_warm);
    switch (transfer) {
      case Transfer::read:
        // `length` is the count write_table_file() returned, whereas the write page below gets
        // file_size.
        url += "&path=" + url_encode(m_table_file.string()) + "&length=" + std::to_string(m_table_units);
        break;
      case Transfer::write:
        url += "&path=" + url_encode(m_written_file.string()) + "&size=" + std::to_string(m_settings.file_size);
        break;
      case Transfer::list:
        url += "&path=" + url_encode(m_list_folder.string()) + "&count=" + std::to_string(m_settings.list_count);
        break;
    }
    // The file for a reply is named only for a read and the file to write only for a write;
    // elsewhere an empty path stands for none.
    const Outcome outcome = m_launcher.launch({.side = side,
                                    .url = url,
                                    .handler = true,
                                    .reply_file = transfer == Transfer::read ? m_table_file : std::filesystem::path(),
                                    .write_file = transfer == Transfer::write ? m_written_file : std::filesystem::path(),
                                    .timing_log = true,
                                    .follow_rounds = true,
                                    .timeout = 300s});
    if (!outcome.report) {
      note_failure(transfer_name(transfer), side, outcome);
      return false;
    }
    const auto events = parse_timing_log(outcome.timing_log);
    std::string line;
    for (const auto& item : outcome.report->body["rounds"]) {
      // start and end mark off the round in the memory samples, pings and log events, which cover
      // the whole launch; what lies outside the round is left to the helpers to exclude.
      const Round round{item.value("ms", 0.0), item.value("start", 0.0), item.value("end", 0.0)};
      const auto keep = [&](Samples& samples, double value) {
        if (!std::isnan(value)) samples[side].push_back({value, outcome.number, outcome.clean});
      };
      keep(results.ms, round.ms);
      keep(results.extra_mib, extra_memory_mib(outcome.memory, round));
      keep(results.stall_ms, longest_stall_ms(outcome.pings, round));
      for (const auto& [label, value] : steps_of(transfer, side == Side::program, round, events)) {
        // Remembers each label once, in the order first met, although it comes back with every
        // round. A linear search is fine for so few labels.
        if (std::find(results.step_labels.begin(), results.step_labels.end(), label) == results.step_labels.end()) {
          results.step_labels.push_back(label);
        }
        keep(results.steps[label], value);
      }
      line += " " + format("%.0f", round.ms) + " (stall " + format("%.0f", longest_stall_ms(outcome.pings, round)) +
              ", +" + format("%.0f", extra_memory_mib(outcome.memory, round)) + " MiB)";
    }
    std::fprintf(stderr, "  %-8s %-7s %s ms%s\n", transfer_name(transfer), side_name(side), line.c_str(),
                 disturbance(outcome).c_str());
    return outcome.clean;
  };
  if (list) {
    // The bare window has no listing: the program alone, for its stalls.
    for (int launch = 0, clean = 0; launch < m_settings.list_launches * 2 && clean < m_settings.list_launches &&
                                    !m_interrupted.load();
         ++launch) {
      // Up to list_launches clean launches within twice as many attempts: 3 wanted allow 6.
      if (body(Side::program)) ++clean;
    }
    return;
  }
  m_launcher.alternate(m_settings.transfer_launches, m_settings.transfer_launches * 2, body);
}

}  // namespace brindlex::bench::window
