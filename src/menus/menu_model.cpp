/*
 * Keeps menus and entries in two maps, m_menus and m_items, and reports refusals as French texts.
 * A menu lists its entries' ids in order, an entry names the menu holding it, and a submenu has an
 * entry and a menu under the same id. Creation and insertion check ids, then depth and shortcuts,
 * before adding the tree recursively, so a refused tree adds nothing. Removal takes the id out of
 * its menu's list before erasing the subtree. Setters go through editable_item, and descriptions
 * walk both maps to build JSON.
 */
#include "menus/menu_model.hpp"

#include <algorithm>

namespace brindlex::menus {
namespace {

using nlohmann::json;

// French uses the singular for zero too: "0 entrée", "1 entrée", "2 entrées".
std::string entry_count(std::size_t count) { return std::to_string(count) + (count <= 1 ? " entrée" : " entrées"); }

std::string separator_text(std::string_view id) {
  return "Un séparateur n'a ni texte, ni état, ni icône, ni raccourci : " + std::string(id);
}

// `name` must be in the action table, as the lookup is dereferenced unchecked. The id joins menu
// and action: "main" and "quit" give "main.quit".
ItemSpec action_entry(std::string_view prefix, std::string_view name) {
  const auto info = action_named(name);
  ItemSpec spec;
  spec.id = std::string(prefix) + "." + std::string(name);
  spec.text = std::string(info->text);
  if (!info->accelerator.empty()) spec.accelerator = std::string(info->accelerator);
  spec.action = info->action;
  return spec;
}

ItemSpec submenu_entry(std::string_view prefix, std::string_view name, std::string_view text,
                       std::vector<ItemSpec> items) {
  ItemSpec spec;
  spec.id = std::string(prefix) + "." + std::string(name);
  spec.kind = ItemKind::submenu;
  spec.text = std::string(text);
  spec.items = std::move(items);
  return spec;
}

// Ids are built from the top menu's id, not the submenu's: in a menu "main", undo is "main.undo"
// although it sits in "main.edit". The separator has no id and gets a generated one when added.
std::vector<ItemSpec> default_entries(std::string_view menu) {
  ItemSpec separator;
  separator.kind = ItemKind::separator;
  return {
      submenu_entry(menu, "file", "_Fichier", {action_entry(menu, "quit")}),
      submenu_entry(menu, "edit", "É_dition",
                    {action_entry(menu, "undo"), action_entry(menu, "redo"), separator, action_entry(menu, "cut"),
                     action_entry(menu, "copy"), action_entry(menu, "paste"), action_entry(menu, "select_all")}),
      submenu_entry(menu, "view", "_Affichage", {action_entry(menu, "fullscreen")}),
      submenu_entry(menu, "window", "Fe_nêtre", {action_entry(menu, "minimize")}),
      // Empty until the page adds its own help entries.
      submenu_entry(menu, "help", "Aid_e", {}),
  };
}

}  // namespace

std::string_view kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::normal: return "item";
    case ItemKind::check: return "check";
    case ItemKind::separator: return "separator";
    case ItemKind::submenu: return "submenu";
  }
  // Reached only by a value outside the enum, which the switch cannot rule out.
  return "item";
}

// The pointer leads into the model's own map, so it must not be kept past the removal of that
// menu.
Result<const Menu*> MenuModel::find_menu(std::string_view id) const {
  const auto found = m_menus.find(id);
  if (found == m_menus.end()) return std::unexpected("Menu inconnu : " + std::string(id));
  return &found->second;
}

Result<const MenuItem*> MenuModel::find_item(std::string_view id) const {
  const auto found = m_items.find(id);
  if (found == m_items.end()) return std::unexpected("Entrée de menu inconnue : " + std::string(id));
  return &found->second;
}

// The common entry check of the setters: the entry must exist and must not be a separator, which
// has nothing to change.
Result<MenuItem*> MenuModel::editable_item(std::string_view id) {
  const auto found = m_items.find(id);
  if (found == m_items.end()) return std::unexpected("Entrée de menu inconnue : " + std::string(id));
  if (found->second.kind == ItemKind::separator) return std::unexpected(separator_text(id));
  return &found->second;
}

std::string MenuModel::fresh_id(std::string_view prefix) {
  std::string id;
  do {
    // The counter is shared by all prefixes and advances on each try. If it stands at 7 and a page
    // already uses "item-7", the result is "item-8".
    id = std::string(prefix) + std::to_string(m_next_id++);
  } while (in_use(id));
  return id;
}

// Counts levels from the top menu, which is 1; a submenu directly inside it is 2. Each step goes
// from a submenu to the entry with the same id, then to the menu that entry names, so it relies on
// both maps agreeing.
int MenuModel::depth_of(const Menu& menu) const {
  int depth = 1;
  for (const Menu* at = &menu; at->submenu; ++depth) at = &m_menus.find(m_items.find(at->id)->second.menu)->second;
  return depth;
}

// Refuses empty ids, ids already in the model and ids repeated within the new tree. `seen`
// collects the tree's ids across the recursion: two children both called "save" fail at the
// second, though neither is in the model yet. Entries without an id are passed over, as they get
// one when added.
Result<void> MenuModel::check_new_ids(const ItemSpec& spec, std::vector<std::string>& seen) const {
  if (spec.id) {
    if (spec.id->empty()) return std::unexpected("Identifiant de menu vide");
    if (in_use(*spec.id) || std::ranges::find(seen, *spec.id) != seen.end()) {
      return std::unexpected("Identifiant de menu déjà pris : " + *spec.id);
    }
    seen.push_back(*spec.id);
  }
  for (const ItemSpec& child : spec.items) {
    if (auto checked = check_new_ids(child, seen); !checked) return checked;
  }
  return {};
}

// Everything that can refuse an entry, before anything is added.
Result<void> MenuModel::check_spec(const ItemSpec& spec, int depth) const {
  // `depth` is the level of the menu that receives the entry, as depth_of counts it. A submenu is
  // refused even when empty, because entries could be inserted into it later.
  if (spec.kind == ItemKind::submenu && depth >= max_menu_depth) {
    return std::unexpected("Sous-menus trop imbriqués : au plus " + std::to_string(max_menu_depth) + " niveaux");
  }
  if (spec.accelerator) {
    // The parsed value is dropped; this only ensures that the same parse in `add` succeeds.
    if (const auto parsed = parse_accelerator(*spec.accelerator); !parsed) return std::unexpected(parsed.error());
  }
  for (const ItemSpec& child : spec.items) {
    if (auto checked = check_spec(child, depth + 1); !checked) return checked;
  }
  return {};
}

// Stores the entry and its subtree and returns its id. It checks nothing itself, so check_new_ids
// and check_spec must have passed. The caller adds the returned id to the parent's list, at the
// position it wants.
std::string MenuModel::add(const std::string& menu, const ItemSpec& spec) {
  MenuItem item;
  item.id = spec.id ? *spec.id : fresh_id("item-");
  item.menu = menu;
  item.kind = spec.kind;
  if (spec.kind != ItemKind::separator) {
    item.text = spec.text;
    item.enabled = spec.enabled;
    // Only a check entry can carry a tick, whatever the spec says.
    item.checked = spec.kind == ItemKind::check && spec.checked;
    item.action = spec.action;
    if (spec.accelerator) {
      item.accelerator = spec.accelerator;
      // Dereferenced without a test, since check_spec has already parsed the same text.
      item.shortcut = *parse_accelerator(*spec.accelerator);
    }
  }
  // Copied before the move below empties the item; the id is still needed as the map key, the
  // submenu's id and the result.
  const std::string id = item.id;
  m_items.emplace(id, std::move(item));
  if (spec.kind == ItemKind::submenu) {
    // The menu must exist before its children are added, because their ids go into its list.
    m_menus.emplace(id, Menu{id, true, {}});
    for (const ItemSpec& child : spec.items) {
      std::string child_id = add(id, child);
      // The menu is looked up anew after each child, since adding a nested submenu inserts into
      // m_menus.
      m_menus.find(id)->second.entries.push_back(std::move(child_id));
    }
  }
  return id;
}

// Erases an entry and, for a submenu, everything below it. It does not touch the list of the menu
// that holds the entry; callers remove the id there first, or the list would name an entry that is
// gone.
void MenuModel::forget(const std::string& item) {
  if (const auto submenu = m_menus.find(item); submenu != m_menus.end()) {
    // Children go before the menu, because the ids being walked live in its list.
    for (const std::string& child : submenu->second.entries) forget(child);
    m_menus.erase(submenu);
  }
  m_items.erase(item);
}

Result<std::string> MenuModel::create(const std::optional<std::string>& id, const std::vector<ItemSpec>& items) {
  // Checked as the submenu it would be, so the whole tree passes or fails.
  ItemSpec root;
  root.id = id;
  root.kind = ItemKind::submenu;
  root.items = items;
  std::vector<std::string> seen;
  if (auto checked = check_new_ids(root, seen); !checked) return std::unexpected(checked.error());
  // The root counts as level 0, so its direct entries are checked at level 1, the same level
  // depth_of gives for inserting into a top menu.
  if (auto checked = check_spec(root, 0); !checked) return std::unexpected(checked.error());

  const std::string menu_id = id ? *id : fresh_id("menu-");
  // A top menu is stored with its submenu flag off and without an entry in m_items; depth_of stops
  // climbing at that flag.
  m_menus.emplace(menu_id, Menu{menu_id, false, {}});
  for (const ItemSpec& item : items) {
    std::string item_id = add(menu_id, item);
    m_menus.find(menu_id)->second.entries.push_back(std::move(item_id));
  }
  return menu_id;
}

Result<std::string> MenuModel::create_default(const std::optional<std::string>& id) {
  if (id && id->empty()) return std::unexpected("Identifiant de menu vide");
  // The id is needed before the entries are, because theirs are derived from it. `create` then
  // checks them all, so an existing "main.quit" makes the default menu "main" fail as a whole.
  const std::string menu_id = id ? *id : fresh_id("menu-");
  return create(menu_id, default_entries(menu_id));
}

Result<std::string> MenuModel::insert(std::string_view menu_id, std::optional<long long> position,
                                      const ItemSpec& spec) {
  const auto found = m_menus.find(menu_id);
  if (found == m_menus.end()) return std::unexpected("Menu inconnu : " + std::string(menu_id));
  const std::size_t count = found->second.entries.size();
  // The position may equal the count, which appends: with 3 entries, 0 to 3 are valid. The
  // negative test comes first because the cast would turn -1 into a huge number.
  if (position && (*position < 0 || static_cast<unsigned long long>(*position) > count)) {
    return std::unexpected("Position hors du menu " + std::string(menu_id) + " : " + std::to_string(*position) +
                           " (" + entry_count(count) + ")");
  }
  std::vector<std::string> seen;
  if (auto checked = check_new_ids(spec, seen); !checked) return std::unexpected(checked.error());
  if (auto checked = check_spec(spec, depth_of(found->second)); !checked) return std::unexpected(checked.error());

  // `found` is used again after this call, which may insert submenus into m_menus, so the map must
  // be one whose iterators survive insertion.
  std::string id = add(found->first, spec);
  auto& entries = found->second.entries;
  // Without a position the entry goes last.
  entries.insert(position ? entries.begin() + *position : entries.end(), id);
  return id;
}

Result<void> MenuModel::remove(std::string_view menu_id, std::string_view item) {
  const auto found = m_menus.find(menu_id);
  if (found == m_menus.end()) return std::unexpected("Menu inconnu : " + std::string(menu_id));
  auto& entries = found->second.entries;
  const auto at = std::ranges::find(entries, item);
  if (at == entries.end()) {
    // Tells an id that exists nowhere from one that sits in another menu, including a submenu of
    // this one: only direct entries can be removed.
    if (!m_items.contains(item)) return std::unexpected("Entrée de menu inconnue : " + std::string(item));
    return std::unexpected("L'entrée " + std::string(item) + " n'est pas dans le menu " + std::string(menu_id));
  }
  // Copied because erasing the list element destroys the string, and `forget` still needs it.
  const std::string id = *at;
  entries.erase(at);
  forget(id);
  return {};
}

Result<std::string> MenuModel::remove_at(std::string_view menu_id, long long position) {
  const auto found = m_menus.find(menu_id);
  if (found == m_menus.end()) return std::unexpected("Menu inconnu : " + std::string(menu_id));
  auto& entries = found->second.entries;
  // Unlike in `insert`, the count itself is out of range: with 3 entries, only 0 to 2 name one. An
  // empty menu refuses every position.
  if (position < 0 || static_cast<unsigned long long>(position) >= entries.size()) {
    return std::unexpected("Position hors du menu " + std::string(menu_id) + " : " + std::to_string(position) +
                           " (" + entry_count(entries.size()) + ")");
  }
  const std::string id = entries[static_cast<std::size_t>(position)];
  entries.erase(entries.begin() + position);
  forget(id);
  return id;
}

Result<void> MenuModel::set_text(std::string_view id, std::string text) {
  const auto item = editable_item(id);
  if (!item) return std::unexpected(item.error());
  (*item)->text = std::move(text);
  return {};
}

Result<void> MenuModel::set_enabled(std::string_view id, bool enabled) {
  const auto item = editable_item(id);
  if (!item) return std::unexpected(item.error());
  (*item)->enabled = enabled;
  return {};
}

Result<void> MenuModel::set_checked(std::string_view id, bool checked) {
  const auto item = editable_item(id);
  if (!item) return std::unexpected(item.error());
  // The tick has a meaning for check entries only; the others are refused rather than silently
  // left unticked.
  if ((*item)->kind != ItemKind::check) return std::unexpected("Entrée sans coche : " + std::string(id));
  (*item)->checked = checked;
  return {};
}

Result<void> MenuModel::set_accelerator(std::string_view id, const std::optional<std::string>& accelerator) {
  const auto item = editable_item(id);
  if (!item) return std::unexpected(item.error());
  if ((*item)->kind == ItemKind::submenu) {
    return std::unexpected("Une entrée de sous-menu n'a pas de raccourci : " + std::string(id));
  }
  // No value removes the shortcut. The written text and its parsed form are cleared and set
  // together, so they do not disagree.
  if (!accelerator) {
    (*item)->accelerator.reset();
    (*item)->shortcut.reset();
    return {};
  }
  // Parsed before anything is written, so an invalid text leaves the old shortcut in place.
  auto parsed = parse_accelerator(*accelerator);
  if (!parsed) return std::unexpected(parsed.error());
  (*item)->accelerator = accelerator;
  (*item)->shortcut = std::move(*parsed);
  return {};
}

// Shares ownership of the icon; a null pointer removes it, and the description then reports
// `has_icon` as false.
Result<void> MenuModel::set_icon(std::string_view id, std::shared_ptr<const MenuIcon> icon) {
  const auto item = editable_item(id);
  if (!item) return std::unexpected(item.error());
  (*item)->icon = std::move(icon);
  return {};
}

Result<std::string> MenuModel::text(std::string_view id) const {
  const auto found = m_items.find(id);
  if (found == m_items.end()) return std::unexpected("Entrée de menu inconnue : " + std::string(id));
  // A separator gets an error instead of an empty text, so the page can tell the two apart.
  if (found->second.kind == ItemKind::separator) return std::unexpected(separator_text(id));
  return found->second.text;
}

Result<bool> MenuModel::is_enabled(std::string_view id) const {
  const auto found = m_items.find(id);
  if (found == m_items.end()) return std::unexpected("Entrée de menu inconnue : " + std::string(id));
  if (found->second.kind == ItemKind::separator) return std::unexpected(separator_text(id));
  return found->second.enabled;
}

Result<bool> MenuModel::is_checked(std::string_view id) const {
  const auto found = m_items.find(id);
  if (found == m_items.end()) return std::unexpected("Entrée de menu inconnue : " + std::string(id));
  if (found->second.kind == ItemKind::separator) return std::unexpected(separator_text(id));
  // A plain entry or submenu is an error here, not simply unticked.
  if (found->second.kind != ItemKind::check) return std::unexpected("Entrée sans coche : " + std::string(id));
  return found->second.checked;
}

// Builds the JSON of one entry, its subtree included. A separator has only its id and kind, and
// `checked`, `action` and `items` appear only where they apply.
json MenuModel::describe_item(const MenuItem& item) const {
  json entry{{"id", item.id}, {"kind", kind_name(item.kind)}};
  if (item.kind == ItemKind::separator) return entry;
  entry["text"] = item.text;
  entry["enabled"] = item.enabled;
  // Written as null when there is no shortcut, so the member is present on every entry except
  // separators.
  entry["accelerator"] = item.accelerator ? json(*item.accelerator) : json();
  entry["has_icon"] = item.icon != nullptr;
  if (item.kind == ItemKind::check) entry["checked"] = item.checked;
  // The test is required: action_info has no row for `none`.
  if (item.action != MenuAction::none) entry["action"] = action_info(item.action).name;
  // A submenu's menu has the entry's own id, so this lookup succeeds as long as both are added and
  // erased together.
  if (item.kind == ItemKind::submenu) entry["items"] = describe_entries(m_menus.find(item.id)->second);
  return entry;
}

json MenuModel::describe_entries(const Menu& menu) const {
  json entries = json::array();
  // Follows the menu's list, not the order of m_items, so the result shows the entries as
  // displayed. Each listed id must exist in m_items, as the lookup is not tested.
  for (const std::string& id : menu.entries) entries.push_back(describe_item(m_items.find(id)->second));
  return entries;
}

json MenuModel::describe(const Menu& menu) const { return json{{"id", menu.id}, {"items", describe_entries(menu)}}; }

}  // namespace brindlex::menus
