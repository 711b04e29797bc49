#pragma once
// Page notifications shown as the desktop's own, under the program's name
// and icon (the freedesktop notification service on the session bus).
// Only pages that the permission policy lets ask get this far.

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {

class DesktopNotifications {
 public:
  DesktopNotifications() = default;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;
  ~DesktopNotifications();

  // Shows the notifications of the pages in `view`; a click on one
  // brings `window` forward and tells the page.
  void attach(GtkWindow* window, WebKitWebView* view);

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> notification;
    GtkWindow* window;
  };

  struct PendingNotify;

  bool show(GtkWindow* window, WebKitNotification* notification);
  static void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data);
  static void on_closed_by_page(WebKitNotification* notification, gpointer self);
  GDBusConnection* bus();
  void on_service_signal(const char* name, GVariant* parameters);
  void close_on_desktop(std::uint32_t id);

  GObjectPtr<GDBusConnection> m_bus;
  bool m_bus_tried = false;
  // Whether the service reads the body as markup ("body-markup"), once it
  // has said; until then the body is escaped, as if it did.
  std::optional<bool> m_body_markup;
  GObjectPtr<GCancellable> m_asking = adopt(g_cancellable_new());
  unsigned m_subscriptions[2] = {0, 0};
  std::map<std::uint32_t, Shown> m_shown;  // by the service's id
  std::set<GtkWindow*> m_windows;          // those not yet destroyed
};

}  // namespace brindlex::host
