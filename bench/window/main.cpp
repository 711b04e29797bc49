// Times the real program against bare_webview, a window that does only
// what the engine itself needs, on a private X screen and a loopback
// server whose page is the program's trusted server: start-up to the
// remote page's load event, peak memory of the whole process tree, small
// calls, a 64 MiB text read and written, and a 100 000-file listing, with
// the extra memory and the longest stall of the window's main loop during
// each. Prints the medians with their spread, their ratio and the target.
// It reports and does not judge: the exit status is 0 whatever the ratios.
//
//   window_bench [--quick] [--only startup|steps|network|heavy|calls|read|write|list] [--program PATH]
//
//   --quick    fewer repetitions, for a first look
//   --only     one measurement (startup includes its steps, memory and the
//              start-ups through 40 ms round trips; steps and network are
//              those alone)
//   --program  another build of the program, to compare a change

#include <glib-unix.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <exception>

#include "bench_desktop.hpp"
#include "launches.hpp"
#include "machine_load.hpp"
#include "measured_runs.hpp"
#include "report_table.hpp"
#include "settings.hpp"

int main(int argc, char** argv) {
  using namespace brindlex::bench::window;
  const auto settings = settings_from_arguments(argc, argv);
  if (!settings) return 2;
  // WebKit's helper processes outlive the program for a moment when it is
  // ended; as the subreaper we find and end them too.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Ahead of ordinary work (builds, tests) where allowed, so that sharing
  // the machine disturbs the times less; both programs inherit it alike.
  // Without the privilege the call fails and nothing changes.
  ::setpriority(PRIO_PROCESS, 0, -10);
  ::signal(SIGPIPE, SIG_IGN);
  // Set from the main loop, which every wait of the bench runs.
  std::atomic<bool> interrupted{false};
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    g_unix_signal_add(
        signal_number,
        [](gpointer flag) -> gboolean {
          static_cast<std::atomic<bool>*>(flag)->store(true);
          return G_SOURCE_CONTINUE;
        },
        &interrupted);
  }
  try {
    BenchDesktop desktop;
    Launcher launcher(*settings, desktop, interrupted);
    MeasuredRuns runs(*settings, desktop, launcher, interrupted);
    const std::string load_before = load_average();
    const Results results = runs.run();
    print_report(results, *settings,
                 {desktop.server().origin(), load_before, launcher.launches(), launcher.disturbed()});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
  }
  // Reports, does not judge.
  return 0;
}
