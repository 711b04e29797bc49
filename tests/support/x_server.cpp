#include "support/x_server.hpp"

#include <stdexcept>

namespace brindlex::support {

XServer::XServer(const XServerOptions& options) {
  // -displayfd picks a free display number and writes it once the server
  // accepts connections; that line is the readiness signal.
  std::vector<std::string> argv{"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
  if (options.keep_between_clients) argv.emplace_back("-noreset");
  m_xvfb = std::make_unique<Process>(ProcessOptions{
      .argv = std::move(argv),
      .environment = {{"PATH", "/usr/local/bin:/usr/bin:/bin"}},
      .working_folder = options.working_folder,
      .capture_stdout = true,
      .log = options.log,
  });
  const auto number = m_xvfb->read_line(Deadline(20s));
  if (!number || number->empty()) {
    throw std::runtime_error("Xvfb did not report its display (see " + options.log.string() + ")");
  }
  m_display = ":" + *number;
}

}  // namespace brindlex::support
