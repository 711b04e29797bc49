// Menus for the page: built, read back and changed by id, shown as the
// window's menu bar or as a pop-up.
#include "operations/menu_operations.hpp"

#include <string>

#include "operations/operation_readers.hpp"
#include "menus/menu_item_spec.hpp"

namespace brindlex {
namespace {

using nlohmann::json;

menus::MenuModel& model_of(MenuCall& call) { return call.places.model(); }

template <typename T>
bool check(MenuCall& call, const Argument<T>& argument) {
  return brindlex::check(call.responder, argument);
}

// An optional id: absent or null lets the host choose.
Argument<std::optional<std::string>> chosen_id(MenuCall& call) { return call.optional_string("id"); }

Argument<menus::ItemSpec> entry_of(MenuCall& call) {
  const auto member = find_argument(call.arguments, call.name, "item");
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::unexpected(missing_key_text(call.name, "item"));
  return menus::parse_item_spec(**member, call.name, "item");
}

void create(MenuCall& call) {
  const auto id = chosen_id(call);
  if (!check(call, id)) return;
  const auto items = call.optional_value("items");
  if (!check(call, items)) return;
  std::vector<menus::ItemSpec> entries;
  if (*items != nullptr) {
    auto parsed = menus::parse_item_specs(**items, call.name, "items");
    if (!check(call, parsed)) return;
    entries = std::move(*parsed);
  }
  const auto menu = model_of(call).create(*id, entries);
  if (!check(call, menu)) return;
  call.answer(*menu);
}

void create_default(MenuCall& call) {
  const auto id = chosen_id(call);
  if (!check(call, id)) return;
  const auto menu = model_of(call).create_default(*id);
  if (!check(call, menu)) return;
  call.answer(*menu);
}

void get(MenuCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto& model = model_of(call);
  const auto menu = model.find_menu(*id);
  call.answer(menu ? model.describe(**menu) : json());
}

void items(MenuCall& call) {
  const auto id = call.string("menu");
  if (!check(call, id)) return;
  const auto& model = model_of(call);
  const auto menu = model.find_menu(*id);
  if (!check(call, menu)) return;
  call.answer(model.describe_entries(**menu));
}

// Appends (no position), prepends (0) or inserts.
void add_at(MenuCall& call, std::optional<long long> position) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  const auto entry = entry_of(call);
  if (!check(call, entry)) return;
  const auto id = model_of(call).insert(*menu, position, *entry);
  if (!check(call, id)) return;
  call.places.rebuild_all();
  call.answer(*id);
}

void append(MenuCall& call) { add_at(call, std::nullopt); }
void prepend(MenuCall& call) { add_at(call, 0); }

void insert(MenuCall& call) {
  const auto position = integer(call, "position");
  if (!check(call, position)) return;
  add_at(call, *position);
}

void remove(MenuCall& call) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  const auto item = call.string("item");
  if (!check(call, item)) return;
  if (!check(call, model_of(call).remove(*menu, *item))) return;
  call.places.rebuild_all();
  call.answer(nullptr);
}

void remove_at(MenuCall& call) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  const auto position = integer(call, "position");
  if (!check(call, position)) return;
  const auto removed = model_of(call).remove_at(*menu, *position);
  if (!check(call, removed)) return;
  call.places.rebuild_all();
  call.answer(*removed);
}

// A coordinate of the page, within what a window can have.
Argument<double> coordinate(MenuCall& call, std::string_view key) {
  const auto value = call.number(key);
  if (!value) return value;
  constexpr double limit = 1 << 20;
  if (!(*value >= -limit && *value <= limit)) {
    return std::unexpected("Position hors de la fenêtre : " + std::string(key) + " = " + json(*value).dump());
  }
  return value;
}

void popup(MenuCall& call) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  const auto x = call.optional_value("x");
  if (!check(call, x)) return;
  const auto y = call.optional_value("y");
  if (!check(call, y)) return;
  std::optional<std::pair<double, double>> at;
  // Both or neither.
  if (*x != nullptr || *y != nullptr) {
    const auto left = coordinate(call, "x");
    if (!check(call, left)) return;
    const auto top = coordinate(call, "y");
    if (!check(call, top)) return;
    at.emplace(*left, *top);
  }
  call.places.popup(*menu, at, std::move(call.responder));
}

// Reads one entry property.
template <typename T>
void answer_read(MenuCall& call, menus::Result<T> (menus::MenuModel::*read)(std::string_view) const) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto value = (model_of(call).*read)(*id);
  if (!check(call, value)) return;
  call.answer(*value);
}

// Applies one change to an entry and shows it wherever the entry is shown.
void changed(MenuCall& call, const std::string& id, const menus::Result<void>& result) {
  if (!check(call, result)) return;
  call.places.refresh_all(id);
  call.answer(nullptr);
}

void set_text(MenuCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto text = call.string("text");
  if (!check(call, text)) return;
  changed(call, *id, model_of(call).set_text(*id, *text));
}

void set_enabled(MenuCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto enabled = boolean(call, "enabled");
  if (!check(call, enabled)) return;
  changed(call, *id, model_of(call).set_enabled(*id, *enabled));
}

void set_checked(MenuCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto checked = boolean(call, "checked");
  if (!check(call, checked)) return;
  changed(call, *id, model_of(call).set_checked(*id, *checked));
}

void set_accelerator(MenuCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto accelerator = nullable_string(call, "accelerator");
  if (!check(call, accelerator)) return;
  changed(call, *id, model_of(call).set_accelerator(*id, *accelerator));
}

void set_icon(MenuCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto member = find_argument(call.arguments, call.name, "icon");
  if (!check(call, member)) return;
  if (*member == nullptr) return call.answer(command_failure(missing_key_text(call.name, "icon")));
  std::shared_ptr<const menus::MenuIcon> icon;
  if (!(*member)->is_null()) {
    auto read = call.places.entry_icon(call, "icon");
    if (!check(call, read)) return;
    icon = std::move(*read);
  }
  if (!check(call, model_of(call).set_icon(*id, std::move(icon)))) return;
  // The other entries of its menu may gain or lose the room for an icon.
  call.places.rebuild_all();
  call.answer(nullptr);
}

void set_as_window_menu(MenuCall& call) {
  const auto menu = nullable_string(call, "menu");
  if (!check(call, menu)) return;
  if (!check(call, call.places.set_window_menu(*menu))) return;
  call.answer(nullptr);
}

// A bar across the top of the screen, with an application menu and
// system-kept help and window menus, is not how these desktops work.
void no_such_desktop_menu(MenuCall& call) {
  call.answer(command_failure("Opération sans équivalent sur ce bureau : " + std::string(call.name)));
}

constexpr MenuOperation operations[] = {
    {"host:menu|new", create},
    {"host:menu|create_default", create_default},
    {"host:menu|get", get},
    {"host:menu|items", items},
    {"host:menu|append", append},
    {"host:menu|prepend", prepend},
    {"host:menu|insert", insert},
    {"host:menu|remove", remove},
    {"host:menu|remove_at", remove_at},
    {"host:menu|popup", popup},
    {"host:menu|text", [](MenuCall& call) { answer_read(call, &menus::MenuModel::text); }},
    {"host:menu|set_text", set_text},
    {"host:menu|is_enabled", [](MenuCall& call) { answer_read(call, &menus::MenuModel::is_enabled); }},
    {"host:menu|set_enabled", set_enabled},
    {"host:menu|is_checked", [](MenuCall& call) { answer_read(call, &menus::MenuModel::is_checked); }},
    {"host:menu|set_checked", set_checked},
    {"host:menu|set_icon", set_icon},
    {"host:menu|set_accelerator", set_accelerator},
    {"host:menu|set_as_app_menu", no_such_desktop_menu},
    {"host:menu|set_as_window_menu", set_as_window_menu},
    {"host:menu|set_as_help_menu", no_such_desktop_menu},
    {"host:menu|set_as_windows_menu", no_such_desktop_menu},
};

}  // namespace

std::span<const MenuOperation> menu_operation_table() { return operations; }

bool run_menu_operation(std::string_view name, const CallArguments& arguments, MenuPlaces& places,
                        Responder& responder) {
  for (const MenuOperation& operation : operations) {
    if (operation.name != name) continue;
    MenuCall call{{operation.name, arguments}, places, responder};
    operation.run(call);
    return true;
  }
  return false;
}

}  // namespace brindlex
