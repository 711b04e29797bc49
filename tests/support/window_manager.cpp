/*
 * Launches openbox, then watches the same display through a temporary X client, so the caller gets
 * the process together with whether it announced itself in time.
 */
#include "support/window_manager.hpp"

#include "support/x_client.hpp"

namespace brindlex::support {

WindowManager start_window_manager(const Environment& environment, const std::filesystem::path& log,
                                   const Deadline& deadline) {
  WindowManager manager{.process = std::make_unique<Process>(ProcessOptions{
                            .argv = {"openbox", "--sm-disable"},
                            .environment = environment,
                            .log = log,
                        })};
  XClient client(environment.at("DISPLAY"));
  // A timeout leaves this false and still hands the process back.
  manager.managing = client.await_window_manager(deadline);
  return manager;
}

}  // namespace brindlex::support
