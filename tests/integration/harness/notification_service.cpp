/*
 * Plays the desktop's notification service on a bus of the test's choosing. The constructor
 * connects, registers the object and only then asks for the name, so a client that finds the name
 * finds the object behind it. Calls arrive in on_call() through the GLib main context, so a
 * program waiting for its reply gets one only while the test lets that context run, as
 * await_shown() does. Each Notify adds an entry to m_shown, and click() sends the signal a real
 * service would send for one of them.
 */
#include "harness/notification_service.hpp"

#include <gio/gio.h>

#include <stdexcept>

namespace brindlex::integration {
namespace {

constexpr const char* name = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";
// GDBus checks incoming calls against this description and turns away unknown methods and wrong
// argument types itself. The format string that unpacks Notify in on_call() relies on that and
// must change together with it.
constexpr const char* interface_xml = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)XML";

}  // namespace

NotificationService::NotificationService(const std::string& bus_address, std::vector<std::string> capabilities)
    : m_capabilities(std::move(capabilities)) {
  GError* error = nullptr;
  // A private connection, not GLib's shared one, so the destructor can close it without cutting
  // off other users. The message bus flag makes GDBus send the Hello that a bus expects first.
  m_bus = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (m_bus == nullptr) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot reach the test bus: " + message);
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interface_xml, nullptr);
  static const GDBusInterfaceVTable vtable{reinterpret_cast<GDBusInterfaceMethodCallFunc>(on_call), nullptr,
                                           nullptr, {}};
  // GDBus keeps `this` for the handler, so the object must stay at its address until the
  // destructor unregisters it.
  m_object = g_dbus_connection_register_object(m_bus, path, node->interfaces[0], &vtable, this, nullptr, nullptr);
  g_dbus_node_info_unref(node);

  GVariant* reply = g_dbus_connection_call_sync(
      m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", name, 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      nullptr);
  guint32 result = 0;
  if (reply != nullptr) {
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
  }
  // With DO_NOT_QUEUE the bus refuses a name already owned instead of putting this connection in
  // line for it. A failed call leaves `result` at 0 and ends in the same exception.
  if (result != 1 /* PRIMARY_OWNER */) throw std::runtime_error("another notification service owns the name");
}

NotificationService::~NotificationService() {
  g_dbus_connection_unregister_object(m_bus, m_object);
  g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
  g_object_unref(m_bus);
}

void NotificationService::on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                  void* parameters_pointer, void* invocation_pointer, void* self_pointer) {
  auto* parameters = static_cast<GVariant*>(parameters_pointer);
  auto* invocation = static_cast<GDBusMethodInvocation*>(invocation_pointer);
  auto& self = *static_cast<NotificationService*>(self_pointer);
  const std::string_view called = method;
  if (called == "Notify") {
    const char *app_name = nullptr, *app_icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    // The "&s" strings are borrowed from `parameters` and are copied into `shown` while it lives;
    // the iterator and the hints belong to this function and are released below.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app_name, &replaces, &app_icon, &summary, &body, &actions,
                  &hints, &timeout);
    // Ids count from 1, as the notification protocol keeps 0 for "none": with two entries in
    // m_shown the next id is 3.
    ShownNotification shown{static_cast<std::uint32_t>(self.m_shown.size() + 1), app_name, app_icon, summary, body,
                            {}, {}};
    // The protocol sends actions as a flat list of key and label in turn, and they are kept that
    // way: one action makes two entries.
    const char* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) shown.actions.emplace_back(action);
    g_variant_iter_free(actions);
    const char* entry = nullptr;
    if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) shown.desktop_entry = entry;
    g_variant_unref(hints);
    // Returning a value uses up the invocation, so each branch must do it exactly once.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", shown.id));
    self.m_shown.push_back(std::move(shown));
  } else if (called == "GetCapabilities") {
    std::vector<const char*> capabilities;
    for (const std::string& capability : self.m_capabilities) capabilities.push_back(capability.c_str());
    // "^as" reads up to a null pointer, so the array has to end with one.
    capabilities.push_back(nullptr);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities.data()));
  } else if (called == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "brindlex", "1", "1.2"));
  } else {
    // CloseNotification ends here with an empty reply; the entry stays in m_shown and no
    // NotificationClosed is sent.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

bool NotificationService::await_shown(std::size_t count, const Deadline& deadline) {
  // Counts from the start of the service, not from this call: after one notification, waiting for
  // the next takes a `count` of 2.
  return iterate_until([&] { return m_shown.size() >= count; }, deadline);
}

void NotificationService::click(std::uint32_t id) {
  // The null destination broadcasts the signal to every listener on the bus, so a program has to
  // recognise its own `id`. "default" is the protocol's key for a click on the notification
  // itself.
  g_dbus_connection_emit_signal(m_bus, nullptr, path, name, "ActionInvoked", g_variant_new("(us)", id, "default"),
                                nullptr);
}

}  // namespace brindlex::integration
