#include "host/webview2/window/startup.hpp"

#include "host/webview2/startup/engine_probe.hpp"
#include "host/webview2/startup/fatal_report.hpp"
#include "host/webview2/startup/program_folder.hpp"
#include "host/webview2/startup/startup_failure_text.hpp"

namespace brindlex::windows {

// Built without the WebView2 SDK: the program can only say why it has no
// window.
int run_startup() {
  const EngineProbe probe = probe_engine(program_folder());
  return report_fatal_startup(startup_failure_description(probe));
}

}  // namespace brindlex::windows
