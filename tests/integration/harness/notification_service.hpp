#pragma once
// A stand-in for the desktop's notification service
// (org.freedesktop.Notifications) on a test's session bus: it records
// what programs ask it to show and can play the user's click on one.

#include <cstdint>
#include <string>
#include <vector>

#include "harness/wait.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace brindlex::integration {

struct ShownNotification {
  std::uint32_t id = 0;
  std::string app_name;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::string desktop_entry;  // the hint of that name, empty if none
};

class NotificationService {
 public:
  // Owns the service's name on the bus at `bus_address` before returning;
  // says it can do `capabilities` (GetCapabilities).
  explicit NotificationService(const std::string& bus_address,
                               std::vector<std::string> capabilities = {"actions", "body"});
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;
  ~NotificationService();

  const std::vector<ShownNotification>& shown() const { return m_shown; }
  // True once `count` notifications have been shown.
  bool await_shown(std::size_t count, const Deadline& deadline);
  // The user clicks the notification (its default action).
  void click(std::uint32_t id);

 private:
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, void* parameters,
                      void* invocation, void* self);

  GDBusConnection* m_bus = nullptr;
  unsigned m_object = 0;
  std::vector<ShownNotification> m_shown;
  std::vector<std::string> m_capabilities;
};

}  // namespace brindlex::integration
