/*
 * Converts JSON menu descriptions into ItemSpec trees, stopping at the first error. Each entry is
 * read through a Reader that checks types and builds the member's path for messages. The kind is
 * settled first because it decides which members are allowed, and the action before the text and
 * shortcut because it supplies their defaults. Submenus recurse with a longer path and a greater
 * depth. Shortcut syntax and the uniqueness of ids are left to the menu model.
 */
#include "menus/menu_item_spec.hpp"

#include <optional>

#include "base/arguments.hpp"

namespace brindlex::menus {
namespace {

using nlohmann::json;

// Reads the members of one entry. It holds references to the JSON and the path, so it must not
// outlive the parse call that made it.
struct Reader {
  const json& object;
  std::string_view command;
  const std::string& key;

  // The member, or nullptr when absent or null.
  const json* member(std::string_view name) const {
    const auto found = object.find(std::string(name));
    return found == object.end() || found->is_null() ? nullptr : &*found;
  }
  std::string path(std::string_view name) const { return key + "." + std::string(name); }

  // Has three outcomes: an error for a wrong type, an empty optional when the member is absent or
  // null, otherwise the text. Callers test the result first and the optional second.
  Result<std::optional<std::string>> string(std::string_view name) const {
    const json* value = member(name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) return std::unexpected(type_mismatch_text(command, path(name), *value, "a string"));
    return value->get<std::string>();
  }
  Result<std::optional<bool>> boolean(std::string_view name) const {
    const json* value = member(name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) return std::unexpected(type_mismatch_text(command, path(name), *value, "a boolean"));
    return value->get<bool>();
  }
  std::unexpected<std::string> not_for(std::string_view name, ItemKind kind) const {
    return std::unexpected("Membre `" + path(name) + "` sans objet pour une entrée de sorte " +
                           std::string(kind_name(kind)));
  }
};

Result<ItemKind> kind_of(const Reader& reader) {
  const auto kind = reader.string("kind");
  if (!kind) return std::unexpected(kind.error());
  if (!*kind) return ItemKind::normal;
  // Compares with kind_name, the same names the model writes when describing entries, so a
  // described kind can be read back.
  for (const ItemKind candidate : {ItemKind::normal, ItemKind::check, ItemKind::separator, ItemKind::submenu}) {
    if (**kind == kind_name(candidate)) return candidate;
  }
  return std::unexpected("Sorte d'entrée de menu inconnue : " + **kind);
}

// `key` is the path of this entry and grows with nesting, as in "items[2].items[0]". `depth` is 0
// for an entry that sits directly in the described list.
Result<ItemSpec> parse(const json& value, std::string_view command, const std::string& key, int depth) {
  if (!value.is_object()) return std::unexpected(type_mismatch_text(command, key, value, "a menu entry object"));
  const Reader reader{value, command, key};
  ItemSpec spec;

  const auto kind = kind_of(reader);
  if (!kind) return std::unexpected(kind.error());
  spec.kind = *kind;
  const auto id = reader.string("id");
  if (!id) return std::unexpected(id.error());
  spec.id = *id;

  // Members that do not fit the kind are refused rather than ignored: a
  // page that sends them expects something that would not happen.
  const bool separator = spec.kind == ItemKind::separator;
  for (const auto& [name, allowed] : {std::pair<std::string_view, bool>{"text", !separator},
                                     {"enabled", !separator},
                                     {"checked", spec.kind == ItemKind::check},
                                     {"accelerator", spec.kind == ItemKind::normal || spec.kind == ItemKind::check},
                                     {"action", spec.kind == ItemKind::normal},
                                     {"items", spec.kind == ItemKind::submenu}}) {
    // A null member counts as absent, so "checked": null passes on a plain entry. A misplaced
    // member gets this message even if its type is wrong as well.
    if (!allowed && reader.member(name) != nullptr) return reader.not_for(name, spec.kind);
  }
  // The loop above has refused everything but the kind and id, so nothing is left to read.
  if (separator) return spec;

  const auto action = reader.string("action");
  if (!action) return std::unexpected(action.error());
  std::optional<ActionInfo> info;
  if (*action) {
    info = action_named(**action);
    if (!info) return std::unexpected("Action de menu inconnue : " + **action);
    spec.action = info->action;
  }

  const auto text = reader.string("text");
  if (!text) return std::unexpected(text.error());
  // An empty string counts as given and is kept; only an absent or null text falls back to the
  // action's. {"action": "quit"} alone thus yields "_Quitter". Check entries and submenus cannot
  // have an action, so they must bring their own text.
  if (*text) {
    spec.text = **text;
  } else if (info) {
    spec.text = std::string(info->text);
  } else {
    return std::unexpected(missing_key_text(command, reader.path("text")));
  }

  const auto enabled = reader.boolean("enabled");
  if (!enabled) return std::unexpected(enabled.error());
  spec.enabled = enabled->value_or(true);
  const auto checked = reader.boolean("checked");
  if (!checked) return std::unexpected(checked.error());
  spec.checked = checked->value_or(false);

  const auto accelerator = reader.string("accelerator");
  if (!accelerator) return std::unexpected(accelerator.error());
  spec.accelerator = *accelerator;
  // An action without a shortcut, such as "minimize", leaves this unset rather than empty, since
  // an empty shortcut would not parse.
  if (!spec.accelerator && info && !info->accelerator.empty()) spec.accelerator = std::string(info->accelerator);

  if (const json* items = reader.member("items"); items != nullptr) {
    // Tested before descending, so the recursion stops at the limit. If the limit were 3, submenus
    // with items would pass at depths 0 and 1 and fail at 2. A submenu without `items` does not
    // come through here; the model's check_spec measures it.
    if (depth + 1 >= max_menu_depth) {
      return std::unexpected("Sous-menus trop imbriqués : au plus " + std::to_string(max_menu_depth) + " niveaux");
    }
    if (!items->is_array()) return std::unexpected(type_mismatch_text(command, reader.path("items"), *items, "an array"));
    for (std::size_t i = 0; i < items->size(); ++i) {
      auto child = parse((*items)[i], command, reader.path("items") + "[" + std::to_string(i) + "]", depth + 1);
      if (!child) return std::unexpected(child.error());
      spec.items.push_back(std::move(*child));
    }
  }
  return spec;
}

}  // namespace

Result<ItemSpec> parse_item_spec(const json& value, std::string_view command, const std::string& key) {
  // The depth counts from this entry alone; where it lands in an existing menu is taken into
  // account by MenuModel::insert.
  return parse(value, command, key, 0);
}

Result<std::vector<ItemSpec>> parse_item_specs(const json& value, std::string_view command, const std::string& key) {
  if (!value.is_array()) return std::unexpected(type_mismatch_text(command, key, value, "an array"));
  std::vector<ItemSpec> specs;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // One bad entry fails the whole list, so callers never get part of it.
    auto spec = parse(value[i], command, key + "[" + std::to_string(i) + "]", 0);
    if (!spec) return std::unexpected(spec.error());
    specs.push_back(std::move(*spec));
  }
  return specs;
}

}  // namespace brindlex::menus
