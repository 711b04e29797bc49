#pragma once
// What an entry of the default menu does by itself when chosen, with the
// text and shortcut it carries unless the page gives its own.

#include <optional>
#include <string_view>

namespace brindlex::menus {

enum class MenuAction { none, quit, undo, redo, cut, copy, paste, select_all, fullscreen, minimize };

struct ActionInfo {
  MenuAction action;
  std::string_view name;         // as pages write it: "select_all"
  std::string_view text;         // "_Tout sélectionner" ("_" marks the access key)
  std::string_view accelerator;  // "Ctrl+A", or empty
};

std::optional<ActionInfo> action_named(std::string_view name);
ActionInfo action_info(MenuAction action);  // action != none

}  // namespace brindlex::menus
