/*
 * Probes the engine from the program's folder, and returns what reporting the failure described
 * from that probe gives.
 */
#include "windows/startup.hpp"

#include "windows/engine_probe.hpp"
#include "windows/fatal_report.hpp"
#include "windows/program_folder.hpp"
#include "windows/startup_failure_text.hpp"

namespace brindlex::windows {

int run_startup() {
  const EngineProbe probe = probe_engine(program_folder());
  return report_fatal_startup(startup_failure_description(probe));
}

}  // namespace brindlex::windows
