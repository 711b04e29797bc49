/*
 * Carries a page's notifications to the session bus notification service and brings clicks and
 * closings back. A view's show-notification signal leads to show, which opens the bus on first use
 * and sends Notify; the reply brings the id under which m_shown keeps the notification and its
 * window. From then on either side may end it: the page through on_closed_by_page, the desktop
 * through on_service_signal. Both paths drop the entry from m_shown before telling the other side,
 * so the echo finds nothing to close.
 */
#include "host/gtk/habits/desktop_notifications.hpp"

#include <memory>
#include <string>

#include "base/identity.hpp"

namespace brindlex::host {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";
// The installed desktop entry and icon are named after the entry.
constexpr const char* desktop_entry = "brindlex-quorvy";

}  // namespace

// What waits for the service's answer to Notify.
struct DesktopNotifications::PendingNotify {
  DesktopNotifications* owner;
  // A reference of its own, since the signal only lends the notification while its handler runs
  // and the reply comes later.
  GObjectPtr<WebKitNotification> notification;
  GtkWindow* window;
};

DesktopNotifications::~DesktopNotifications() {
  // Makes a pending GetCapabilities call finish without a reply, so its callback returns before it
  // touches this object.
  g_cancellable_cancel(m_asking.get());
  // Windows still open would otherwise call into this object when they are destroyed later.
  for (GtkWindow* window : m_windows) g_signal_handlers_disconnect_by_data(window, this);
  if (!m_bus) return;
  for (const unsigned subscription : m_subscriptions) {
    if (subscription != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), subscription);
  }
}

void DesktopNotifications::attach(GtkWindow* window, WebKitWebView* view) {
  // Only the first view of a window connects the handler; it keeps m_windows down to living
  // windows, which on_service_signal relies on.
  if (m_windows.insert(window).second) {
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                       static_cast<DesktopNotifications*>(self)->m_windows.erase(GTK_WINDOW(widget));
                     }),
                     this);
  }
  // One per view, as the signal itself does not tell the window; freed along with the signal
  // connection.
  struct Target {
    DesktopNotifications* owner;
    GtkWindow* window;
  };
  g_signal_connect_data(
      view, "show-notification",
      G_CALLBACK(+[](WebKitWebView*, WebKitNotification* notification, gpointer data) -> gboolean {
        const auto* target = static_cast<Target*>(data);
        return target->owner->show(target->window, notification);
      }),
      new Target{this, window}, [](gpointer data, GClosure*) { delete static_cast<Target*>(data); }, GConnectFlags{});
}

GDBusConnection* DesktopNotifications::bus() {
  // One attempt only: a failed connection is remembered too, and later calls return null without
  // trying again.
  if (m_bus_tried) return m_bus.get();
  m_bus_tried = true;
  m_bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!m_bus) return nullptr;
  const char* signals[] = {"NotificationClosed", "ActionInvoked"};
  // Subscribed before show can send its first Notify, so no click or closing of a notification is
  // missed.
  for (int i = 0; i < 2; ++i) {
    m_subscriptions[i] = g_dbus_connection_signal_subscribe(
        m_bus.get(), service, service, signals[i], service_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant* parameters,
            gpointer self) { static_cast<DesktopNotifications*>(self)->on_service_signal(name, parameters); },
        this, nullptr);
  }
  // Asked without waiting, so the first notification usually goes out while m_body_markup is still
  // empty.
  g_dbus_connection_call(
      m_bus.get(), service, service_path, service, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, -1, m_asking.get(),
      +[](GObject* source, GAsyncResult* result, gpointer self) {
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply == nullptr) return;  // cancelled with the program, or no answer: escaped
        // The array is allocated but its strings belong to the reply, so only the array is freed,
        // and the reply must live through the loop.
        g_autofree const gchar** capabilities = nullptr;
        g_variant_get(reply, "(^a&s)", &capabilities);
        bool markup = false;
        for (const gchar** capability = capabilities; *capability != nullptr; ++capability) {
          markup = markup || std::string_view(*capability) == "body-markup";
        }
        static_cast<DesktopNotifications*>(self)->m_body_markup = markup;
      },
      this);
  return m_bus.get();
}

// Returns true even with no bus, which tells WebKit the notification is dealt with and stops its
// own handling.
bool DesktopNotifications::show(GtkWindow* window, WebKitNotification* notification) {
  GDBusConnection* connection = bus();
  if (connection == nullptr) return true;  // no desktop to show it on

  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktop_entry));
  const char* actions[] = {"default", "Ouvrir", nullptr};
  const char* title = webkit_notification_get_title(notification);
  const char* page_body = webkit_notification_get_body(notification);
  // A page's text, never markup: no link, no picture the service would fetch.
  const GCharPtr escaped(g_markup_escape_text(page_body != nullptr ? page_body : "", -1));
  // Escaped unless the service is known not to read markup: "a < b" goes out as "a &lt; b" while
  // the answer is unknown, and as it stands once body-markup is found absent.
  const char* body = m_body_markup.value_or(true) ? escaped.get() : page_body;
  // The 0 replaces no earlier notification, and the final -1 leaves the display time to the
  // service. g_variant_new copies the strings and uses up the hints builder.
  GVariant* parameters = g_variant_new("(susss^asa{sv}i)", std::string(product_name).c_str(), 0u, desktop_entry,
                                       title != nullptr ? title : "", body != nullptr ? body : "", actions, &hints,
                                       -1);

  g_dbus_connection_call(connection, service, service_path, service, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_reply,
                         new PendingNotify{this, retain(notification), window});
  return true;
}

void DesktopNotifications::on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (reply == nullptr) return;  // no notification service: nothing shown
  std::uint32_t id = 0;
  g_variant_get(reply, "(u)", &id);
  // The signal is connected before the move into m_shown, which leaves pending->notification null.
  DesktopNotifications& owner = *pending->owner;
  // The page may take it back (notification.close()) while it shows.
  g_signal_connect(pending->notification.get(), "closed", G_CALLBACK(on_closed_by_page), &owner);
  owner.m_shown.insert_or_assign(id, Shown{std::move(pending->notification), pending->window});
}

void DesktopNotifications::on_closed_by_page(WebKitNotification* notification, gpointer self) {
  auto& owner = *static_cast<DesktopNotifications*>(self);
  for (const auto& [id, shown] : owner.m_shown) {
    // Returns at once because close_on_desktop erases the entry this loop stands on; the id is
    // passed by value and so outlives it.
    if (shown.notification.get() == notification) return owner.close_on_desktop(id);
  }
}

void DesktopNotifications::close_on_desktop(std::uint32_t id) {
  const auto found = m_shown.find(id);
  if (found == m_shown.end()) return;
  g_signal_handlers_disconnect_by_data(found->second.notification.get(), this);
  m_shown.erase(found);
  // The service answers with NotificationClosed for this id, which on_service_signal ignores
  // because the entry is already erased.
  g_dbus_connection_call(m_bus.get(), service, service_path, service, "CloseNotification", g_variant_new("(u)", id),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// Only two signals are subscribed, so whatever is not ActionInvoked is read as NotificationClosed.
// Ids absent from m_shown are ignored in both cases.
void DesktopNotifications::on_service_signal(const char* name, GVariant* parameters) {
  std::uint32_t id = 0;
  if (std::string_view(name) == "ActionInvoked") {
    const char* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    const auto found = m_shown.find(id);
    if (found == m_shown.end() || std::string_view(action) != "default") return;
    // The window may have been destroyed while the notification showed; its pointer is only looked
    // up in the set until it proves to be there.
    if (m_windows.contains(found->second.window)) gtk_window_present(found->second.window);
    webkit_notification_clicked(found->second.notification.get());
    return;
  }
  std::uint32_t reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  const auto found = m_shown.find(id);
  if (found == m_shown.end()) return;
  // Gone from the desktop: the page hears of it, and nothing is left to close.
  const auto notification = std::move(found->second.notification);
  // Disconnected and erased before the close below, which emits "closed": on_closed_by_page would
  // otherwise find the entry and send CloseNotification for an id already gone.
  g_signal_handlers_disconnect_by_data(notification.get(), this);
  m_shown.erase(found);
  webkit_notification_close(notification.get());
}

}  // namespace brindlex::host
