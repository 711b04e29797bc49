#pragma once
// The desktop's side of tray icons, for tests: a StatusNotifierWatcher on
// the test's own session bus that accepts icons as a panel's tray does
// (and says a host is there to show them), and a reader of what a
// registered icon offers over D-Bus: its StatusNotifierItem properties and
// its menu (com.canonical.dbusmenu), whose entries it can click.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/wait.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace brindlex::integration {

struct TrayItem {
  std::string service;  // the bus name that registered it
  std::string path;     // its object path
};

class TrayWatcher {
 public:
  // Owns org.kde.StatusNotifierWatcher on the bus at `bus_address`.
  explicit TrayWatcher(const std::string& bus_address);
  TrayWatcher(const TrayWatcher&) = delete;
  TrayWatcher& operator=(const TrayWatcher&) = delete;
  ~TrayWatcher();

  // The `index`th icon registered (from 0); nothing before the deadline.
  std::optional<TrayItem> await_item(std::size_t index, const Deadline& deadline);

  // A property of org.kde.StatusNotifierItem as text (strings and object
  // paths); nothing when the icon does not answer.
  std::optional<std::string> property(const TrayItem& item, const std::string& name);

  // The icon's whole menu: {id, label, enabled, type, toggle-type,
  // toggle-state, ..., children: [...]}, each member as dbusmenu sends it.
  std::optional<nlohmann::json> menu(const TrayItem& item);
  // What a panel sends when the user clicks the entry `id` of that menu.
  bool click(const TrayItem& item, int id);

 private:
  struct Closer {
    void operator()(GDBusConnection* bus) const;
  };
  std::unique_ptr<GDBusConnection, Closer> m_bus;
  unsigned m_object = 0;
  std::vector<TrayItem> m_items;
};

// The entry whose label is `label`, searched through the whole menu.
std::optional<nlohmann::json> find_menu_entry(const nlohmann::json& menu, const std::string& label);

}  // namespace brindlex::integration
