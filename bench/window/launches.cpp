#include "launches.hpp"

#include <unistd.h>

#include <cstdio>

#include "bare_window.hpp"
#include "foreign_cpu.hpp"
#include "machine_load.hpp"
#include "process_tree.hpp"
#include "scratch_files.hpp"
#include "statistics.hpp"
#include "support/text_files.hpp"

namespace brindlex::bench::window {

support::Environment Launcher::environment(const std::filesystem::path& home, const Launch& launch) const {
  // Nothing from the caller's environment: both programs see the same
  // fresh home, screen and session bus. Settings stay in memory and GTK's
  // accessibility bridge stays off, so that no daemon starts during one
  // run and serves the next.
  support::Environment variables{
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"LANG", "C.UTF-8"},
      {"DISPLAY", m_desktop.display()},
      {"DBUS_SESSION_BUS_ADDRESS", m_desktop.bus_address()},
      {"HOME", home.string()},
      {"XDG_CONFIG_HOME", (home / "config").string()},
      {"XDG_DATA_HOME", (home / "data").string()},
      {"XDG_CACHE_HOME", (home / "cache").string()},
      {"XDG_STATE_HOME", (home / "state").string()},
      {"XDG_RUNTIME_DIR", (home / "runtime").string()},
      {"NO_AT_BRIDGE", "1"},
      {"GSETTINGS_BACKEND", "memory"},
  };
  if (launch.side == Side::program) variables["BRINDLEX_SERVER_URL"] = launch.url;
  if (launch.timing_log) {
    variables["LD_PRELOAD"] = REPLY_TIMING_LIBRARY;
    variables["BRINDLEX_BENCH_TIMING_LOG"] = (home / "timing.log").string();
  }
  return variables;
}

Outcome Launcher::launch(const Launch& launch) {
  const bool fresh = launch.home.empty();
  const std::filesystem::path home = fresh ? make_folder(m_desktop.work() / "home-XXXXXX") : launch.home;
  for (const char* folder : {"config", "data", "cache", "state", "runtime"}) {
    std::filesystem::create_directories(home / folder);
  }
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);

  const std::vector<std::string> argv =
      !launch.command.empty() ? launch.command
      : launch.side == Side::program
          ? std::vector<std::string>{m_settings.program}
          : bare_window_command({launch.url, launch.handler, launch.reply_file, launch.write_file});

  support::LoopbackServer& server = m_desktop.server();
  support::ReportBox& reports = m_desktop.reports();
  Outcome outcome;
  outcome.number = ++m_launches;
  wait_for_quiet_machine(m_interrupted);
  reports.clear();
  server.forget_requests();
  {
    // Whatever appears below us from now on is the program's: its web and
    // network processes and anything they start.
    const std::vector<pid_t> desktop = process_tree(::getpid(), true);
    const auto program_processes = [&desktop] { return processes_since(desktop); };
    // Ours: the desktop (Xvfb, the buses) and, once started, the program
    // with everything below it.
    const ForeignCpu others([&desktop] {
      std::vector<pid_t> ours = processes_since(desktop, true);
      ours.insert(ours.end(), desktop.begin() + 1, desktop.end());
      return ours;
    });
    support::Process child(support::ProcessOptions{
        .argv = argv,
        .environment = environment(home, launch),
        .working_folder = home,
        .log = home / "output.log",
    });
    outcome.started = child.started();
    const std::chrono::duration<double, std::milli> since_start = Clock::now() - child.started();
    outcome.started_wall_ms = wall_ms() - since_start.count();
    std::optional<MemorySampler> sampler;
    if (launch.sample_memory) sampler.emplace(program_processes, std::chrono::milliseconds(20));
    if (launch.follow_rounds) sampler.emplace(program_processes, std::chrono::milliseconds(10));
    std::optional<MainLoopProbe> probe;
    if (launch.follow_rounds) probe.emplace(m_desktop.display(), child.pid(), std::chrono::milliseconds(5));

    const bool answered = support::iterate_until(
        [&] {
          if (auto report = reports.take()) outcome.report = std::move(report);
          return outcome.report.has_value() || m_interrupted.load() || child.has_exited();
        },
        support::Deadline(launch.timeout));
    if (!outcome.report) {
      outcome.failure = m_interrupted.load() ? "interrupted"
                        : answered           ? "the program ended before reporting"
                                             : "no report within " + std::to_string(launch.timeout.count() / 1000) + " s";
    } else if (!outcome.report->body.is_object()) {
      outcome.failure = "the page failed: unreadable report";
      outcome.report.reset();
    } else if (outcome.report->body.value("kind", "") == "error") {
      outcome.failure = "the page failed: " + outcome.report->body.value("message", "");
      outcome.report.reset();
    }

    if (outcome.report && launch.linger.count() > 0) {
      support::iterate_until([this] { return m_interrupted.load(); }, support::Deadline(launch.linger));
    }
    if (launch.sample_memory) {
      // Whatever the engine still does once the page has loaded counts too.
      if (outcome.report) {
        support::iterate_until([this] { return m_interrupted.load(); }, support::Deadline(std::chrono::seconds(1)));
      }
    }
    if (sampler) {
      outcome.peak_mib = static_cast<double>(sampler->stop()) / 1024.0;
      outcome.memory = sampler->timeline();
    }
    if (probe) outcome.pings = probe->stop();
    // Measured up to the report: ending the program is not part of it.
    outcome.others = others.share();
    outcome.clean = outcome.others <= disturbed_share;
    if (!outcome.clean) ++m_disturbed;
    // Zombies too: one the program had not reaped yet comes to us when the
    // program goes, and is ours to reap then.
    end_processes(child.pid(), [&desktop] { return processes_since(desktop, true); });
    child.wait(support::Deadline(std::chrono::seconds(5)));
    // The path after the origin, whichever origin (the server's own or the
    // relay's) the address names.
    const std::size_t authority = launch.url.find("://");
    const std::size_t slash = launch.url.find('/', authority == std::string::npos ? 0 : authority + 3);
    const std::size_t query = launch.url.find('?');
    const std::string path = slash == std::string::npos ? "/"
                                                        : launch.url.substr(slash, query == std::string::npos
                                                                                       ? std::string::npos
                                                                                       : query - slash);
    outcome.page_requested = server.first_request(path);
    outcome.requests = server.requests();
  }
  if (launch.timing_log) outcome.timing_log = support::read_file(home / "timing.log");
  if (!outcome.failure.empty()) outcome.failure += "\n" + last_lines(support::read_file(home / "output.log"), 15);
  if (fresh) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  return outcome;
}

void note_failure(const char* what, Side side, const Outcome& outcome) {
  std::fprintf(stderr, "window_bench: %s, %s: %s\n", what, side_name(side), outcome.failure.c_str());
}

void Launcher::alternate(int wanted, int most, const std::function<bool(Side)>& body) {
  int clean[2] = {0, 0};
  for (int pair = 0; pair < most && !m_interrupted.load(); ++pair) {
    if (pair >= wanted && ((clean[0] >= wanted && clean[1] >= wanted) || Clock::now() > m_retry_deadline)) return;
    // The first of each pair changes every time, so that a drift of the
    // machine falls on both alike.
    const Side first = pair % 2 == 0 ? Side::program : Side::bare;
    for (const Side side : {first, first == Side::program ? Side::bare : Side::program}) {
      if (m_interrupted.load()) return;
      if (body(side)) ++clean[static_cast<int>(side)];
    }
  }
}

std::string disturbance(const Outcome& outcome) {
  return outcome.clean ? "" : "  (disturbed: others used " + format("%.0f", outcome.others * 100) + " %)";
}

}  // namespace brindlex::bench::window
