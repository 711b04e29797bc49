/*
 * Runs a dbus-daemon as a child process and takes the bus address from the first line it prints;
 * the bus lives as long as the object.
 */
#include "support/session_bus.hpp"

#include <gio/gio.h>

#include <stdexcept>

namespace brindlex::support {

SessionBus::SessionBus(const Environment& environment, const std::filesystem::path& log,
                       const std::filesystem::path& working_folder) {
  // --nofork keeps the daemon in the process that Process watches; a fork would look like its end.
  m_daemon = std::make_unique<Process>(ProcessOptions{
      .argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"},
      .environment = environment,
      .working_folder = working_folder,
      .capture_stdout = true,
      .log = log,
  });
  const auto address = m_daemon->read_line(Deadline(20s));
  if (!address || address->empty()) throw std::runtime_error("dbus-daemon did not report its address");
  m_address = *address;
}

void SessionBus::start_accessibility_bus() const {
  g_autoptr(GDBusConnection) bus = g_dbus_connection_new_for_address_sync(
      m_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (bus == nullptr) return;
  // Only the effect of the call counts: the reply is unused, a failure is ignored, and the wait
  // lasts ten seconds at most.
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
}

}  // namespace brindlex::support
