#include "host/webview2/window/startup.hpp"

#include "pages/page_lookup.hpp"
#include "host/webview2/startup/engine_probe.hpp"
#include "host/webview2/startup/fatal_report.hpp"
#include "host/webview2/startup/program_folder.hpp"
#include "host/webview2/startup/startup_failure_text.hpp"
#include "host/webview2/window/application.hpp"

namespace brindlex::windows {

int run_startup() {
  const EngineProbe probe = probe_engine(program_folder());
  if (probe.outcome != EngineProbe::Outcome::found) return report_fatal_startup(startup_failure_description(probe));
  return run_application(embedded_page_set());
}

}  // namespace brindlex::windows
