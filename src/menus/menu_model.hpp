#pragma once
// The menus that pages build, kept apart from how they are shown (a menu
// bar, a pop-up, a tray icon's menu), so that one menu can be shown in
// several places at once and read back exactly as it was set.
//
// Menus and their entries have string ids, unique among all that exist.
// A page may choose them; otherwise top-level menus get "menu-<n>" and
// entries "item-<n>". A submenu entry is also a menu: its id names both.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "menus/accelerator.hpp"
#include "menus/menu_actions.hpp"

namespace brindlex::menus {

enum class ItemKind { normal, check, separator, submenu };

// Deep enough for any real menu, shallow enough that nothing a page sends
// can exhaust the stack of the code that walks a menu.
inline constexpr int max_menu_depth = 16;

// An entry's picture, as straight RGBA rows.
struct MenuIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// An entry to create.
struct ItemSpec {
  std::optional<std::string> id;
  ItemKind kind = ItemKind::normal;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;
  MenuAction action = MenuAction::none;
  std::vector<ItemSpec> items;  // a submenu's entries
};

struct MenuItem {
  std::string id;
  std::string menu;  // the menu that holds the entry
  ItemKind kind = ItemKind::normal;
  std::string text;  // "_" marks the access key, "__" is a plain "_"
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;  // as the page wrote it
  std::optional<Accelerator> shortcut;     // what it means
  std::shared_ptr<const MenuIcon> icon;
  MenuAction action = MenuAction::none;
};

struct Menu {
  std::string id;
  bool submenu = false;  // hangs from the entry of the same id
  std::vector<std::string> entries;
};

template <typename T>
using Result = std::expected<T, std::string>;

class MenuModel {
 public:
  // A new top-level menu holding `items`; answers its id.
  Result<std::string> create(const std::optional<std::string>& id, const std::vector<ItemSpec>& items);
  // Fichier, Édition, Affichage, Fenêtre and Aide with their usual entries;
  // the entries' ids are the menu's id, a dot and a fixed name ("m.copy").
  Result<std::string> create_default(const std::optional<std::string>& id);

  Result<const Menu*> find_menu(std::string_view id) const;
  Result<const MenuItem*> find_item(std::string_view id) const;

  // Adds an entry (with its submenu) at `position`, or at the end; answers
  // its id. Nothing is added when any part of `spec` is refused.
  Result<std::string> insert(std::string_view menu, std::optional<long long> position, const ItemSpec& spec);
  // Takes the entry out and forgets it, with its submenu.
  Result<void> remove(std::string_view menu, std::string_view item);
  Result<std::string> remove_at(std::string_view menu, long long position);  // the removed entry's id

  Result<void> set_text(std::string_view id, std::string text);
  Result<void> set_enabled(std::string_view id, bool enabled);
  Result<void> set_checked(std::string_view id, bool checked);
  Result<void> set_accelerator(std::string_view id, const std::optional<std::string>& accelerator);
  Result<void> set_icon(std::string_view id, std::shared_ptr<const MenuIcon> icon);

  Result<std::string> text(std::string_view id) const;
  Result<bool> is_enabled(std::string_view id) const;
  Result<bool> is_checked(std::string_view id) const;

  // {id, items: [entry, ...]}; an entry is {id, kind, text, enabled,
  // accelerator, has_icon} plus checked (check entries), action (entries
  // that act by themselves) and items (submenus); a separator is {id, kind}.
  nlohmann::json describe(const Menu& menu) const;
  nlohmann::json describe_entries(const Menu& menu) const;

 private:
  Result<MenuItem*> editable_item(std::string_view id);
  Result<void> check_new_ids(const ItemSpec& spec, std::vector<std::string>& seen) const;
  Result<void> check_spec(const ItemSpec& spec, int depth) const;
  std::string add(const std::string& menu, const ItemSpec& spec);
  void forget(const std::string& item);
  std::string fresh_id(std::string_view prefix);
  int depth_of(const Menu& menu) const;
  nlohmann::json describe_item(const MenuItem& item) const;
  bool in_use(std::string_view id) const { return m_menus.contains(id) || m_items.contains(id); }

  std::map<std::string, Menu, std::less<>> m_menus;
  std::map<std::string, MenuItem, std::less<>> m_items;
  unsigned long long m_next_id = 1;
};

std::string_view kind_name(ItemKind kind);

}  // namespace brindlex::menus
