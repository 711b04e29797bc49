/*
 * Plays the desktop's tray on a test's bus, then reads and clicks what programs put there. The
 * constructor connects, exports the watcher object and claims its name; registrations then arrive
 * as D-Bus calls and fill m_items while the main context is iterated, as in await_item(). An item
 * from that list is the handle for property(), menu() and click(), which are blocking calls back
 * to the program. find_menu_entry() picks an entry from the JSON of menu(), and its "id" is what
 * click() takes.
 */
#include "harness/tray_watcher.hpp"

#include <gio/gio.h>

#include <stdexcept>

namespace brindlex::integration {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr int call_timeout_ms = 10000;

// GDBus checks incoming calls against this description, so the handler below sees just the two
// methods, each with one string argument.
constexpr const char* watcher_xml = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

nlohmann::json to_json(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    return g_variant_get_string(value, nullptr);
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) return static_cast<bool>(g_variant_get_boolean(value));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(value);
  // Tested before the container case, because GVariant counts a variant as a container too.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    g_autoptr(GVariant) inner = g_variant_get_variant(value);
    return to_json(inner);
  }
  // Tuples, arrays and dictionaries become lists; a dictionary entry becomes [key, value].
  if (g_variant_is_container(value)) {
    nlohmann::json list = nlohmann::json::array();
    for (gsize i = 0; i < g_variant_n_children(value); ++i) {
      g_autoptr(GVariant) child = g_variant_get_child_value(value, i);
      list.push_back(to_json(child));
    }
    return list;
  }
  g_autofree gchar* printed = g_variant_print(value, TRUE);
  return printed;
}

// One (ia{sv}av) node of a dbusmenu layout.
nlohmann::json layout_to_json(GVariant* node) {
  gint32 id = 0;
  g_autoptr(GVariant) properties = nullptr;
  g_autoptr(GVariant) children = nullptr;
  g_variant_get(node, "(i@a{sv}@av)", &id, &properties, &children);
  nlohmann::json entry{{"id", id}};
  GVariantIter iter;
  g_variant_iter_init(&iter, properties);
  // `key` points into `properties`, while `value` is a new reference; declaring it inside the loop
  // releases it on each pass.
  for (;;) {
    const gchar* key = nullptr;
    g_autoptr(GVariant) value = nullptr;
    if (!g_variant_iter_next(&iter, "{&sv}", &key, &value)) break;
    entry[key] = to_json(value);
  }
  nlohmann::json list = nlohmann::json::array();
  // Each child is wrapped in a variant and has to be unwrapped before the recursion. A leaf with
  // id 3 and label "Quit" becomes {"id": 3, "label": "Quit", "children": []}.
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
    g_autoptr(GVariant) child = g_variant_get_variant(boxed);
    list.push_back(layout_to_json(child));
  }
  entry["children"] = std::move(list);
  return entry;
}

}  // namespace

TrayWatcher::TrayWatcher(const std::string& bus_address) {
  g_autoptr(GError) error = nullptr;
  // A connection of its own, not the process-wide shared one, so it can be closed without
  // disturbing other users. The message bus flag makes it introduce itself to the bus, which is
  // needed before a name can be requested.
  m_bus.reset(g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!m_bus) throw std::runtime_error(std::string("session bus: ") + error->message);

  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(watcher_xml, &error);
  if (node == nullptr) throw std::runtime_error(std::string("watcher interface: ") + error->message);
  static const GDBusInterfaceVTable vtable{
      .method_call =
          [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer self) {
            const gchar* argument = nullptr;
            g_variant_get(parameters, "(&s)", &argument);
            if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
              // Either an object path on the caller's connection, or a bus
              // name whose item sits at the protocol's usual path.
              const std::string given = argument;
              auto& items = static_cast<TrayWatcher*>(self)->m_items;
              // From connection :1.7, "/org/x" gives {":1.7", "/org/x"}; a bus name "a.b" gives
              // {"a.b", "/StatusNotifierItem"}. A repeated registration adds another entry.
              items.push_back(given.starts_with("/") ? TrayItem{sender, given} : TrayItem{given, "/StatusNotifierItem"});
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
          },
      .get_property = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                         gpointer self) -> GVariant* {
        // No host needs to register: programs are told that one is there.
        if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
        if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
        // The one property left is the item list, each item written as bus name and path run
        // together, such as ":1.7/org/x".
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
        for (const auto& item : static_cast<TrayWatcher*>(self)->m_items) {
          g_variant_builder_add(&builder, "s", (item.service + item.path).c_str());
        }
        return g_variant_builder_end(&builder);
      },
      .set_property = nullptr,
      .padding = {},
  };
  m_object = g_dbus_connection_register_object(m_bus.get(), "/StatusNotifierWatcher", node->interfaces[0], &vtable, this,
                                               nullptr, &error);
  if (m_object == 0) throw std::runtime_error(std::string("watcher object: ") + error->message);

  // The name is claimed after the object is exported, so a program that sees the name can already
  // call it. Without queueing, a name that is taken is refused at once.
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      m_bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", watcher_name, 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
  // Stays 0 if the call itself failed, so one check covers both failures.
  guint32 outcome = 0;
  if (reply != nullptr) g_variant_get(reply, "(u)", &outcome);
  if (outcome != 1 /* DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER */) throw std::runtime_error("watcher name not owned");
}

void TrayWatcher::Closer::operator()(GDBusConnection* bus) const {
  // Closing ends the connection even if something else still holds a reference to it, and the bus
  // then frees the watcher name.
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

TrayWatcher::~TrayWatcher() {
  // The exported object hands `this` to its callbacks, so it is withdrawn before the members go.
  if (m_object != 0) g_dbus_connection_unregister_object(m_bus.get(), m_object);
}

// `index` counts registrations from 0, so index 1 waits for a second item.
std::optional<TrayItem> TrayWatcher::await_item(std::size_t index, const Deadline& deadline) {
  if (!iterate_until([&] { return m_items.size() > index; }, deadline)) return std::nullopt;
  return m_items[index];
}

std::optional<std::string> TrayWatcher::property(const TrayItem& item, const std::string& name) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      m_bus.get(), item.service.c_str(), item.path.c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", item_interface, name.c_str()), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      call_timeout_ms, nullptr, nullptr);
  if (reply == nullptr) return std::nullopt;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(reply, "(v)", &value);
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) && !g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    return std::nullopt;
  }
  return std::string(g_variant_get_string(value, nullptr));
}

std::optional<nlohmann::json> TrayWatcher::menu(const TrayItem& item) {
  const auto path = property(item, "Menu");
  if (!path) return std::nullopt;
  // The request starts at the root entry (0) and goes to unlimited depth (-1); an empty name list
  // stands for all properties.
  const gchar* everything[] = {nullptr};
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      m_bus.get(), item.service.c_str(), path->c_str(), "com.canonical.dbusmenu", "GetLayout",
      g_variant_new("(ii^as)", 0, -1, everything), G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE,
      call_timeout_ms, nullptr, nullptr);
  if (reply == nullptr) return std::nullopt;
  g_autoptr(GVariant) layout = g_variant_get_child_value(reply, 1);
  return layout_to_json(layout);
}

bool TrayWatcher::click(const TrayItem& item, int id) {
  const auto path = property(item, "Menu");
  if (!path) return false;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      m_bus.get(), item.service.c_str(), path->c_str(), "com.canonical.dbusmenu", "Event",
      g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
      call_timeout_ms, nullptr, nullptr);
  // A reply shows that the program took the event, not that the action it starts is finished.
  return reply != nullptr;
}

std::optional<nlohmann::json> find_menu_entry(const nlohmann::json& menu, const std::string& label) {
  // Looks at the entry itself and then depth-first at its children, so the first match in menu
  // order wins. An entry without a label counts as "".
  if (menu.value("label", "") == label) return menu;
  for (const auto& child : menu.value("children", nlohmann::json::array())) {
    if (auto found = find_menu_entry(child, label)) return found;
  }
  return std::nullopt;
}

}  // namespace brindlex::integration
