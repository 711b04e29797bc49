#pragma once
// A private D-Bus session bus, so that nothing reaches the developer's
// desktop and GTK does not try to start a bus of its own.

#include <filesystem>
#include <memory>
#include <string>

#include "support/child_process.hpp"

namespace brindlex::support {

class SessionBus {
 public:
  // `environment` is the daemon's (it starts the services asked for on
  // the bus with it): the display and the home of the programs served.
  SessionBus(const Environment& environment, const std::filesystem::path& log,
             const std::filesystem::path& working_folder = {});
  const std::string& address() const { return m_address; }

  // GTK programs ask for the accessibility bus, which the session bus
  // starts on the first request and keeps. Asked for here, its start lands
  // on no program run, and its processes belong to the desktop.
  void start_accessibility_bus() const;

 private:
  std::unique_ptr<Process> m_daemon;
  std::string m_address;
};

}  // namespace brindlex::support
