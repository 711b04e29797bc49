/*
 * Holds one table of menu actions with their default text and shortcut, searched by written name
 * when a page asks for one and by enum value when an entry is described. The views in a returned
 * row point to string literals, so copies stay valid for the whole run.
 */
#include "menus/menu_actions.hpp"

#include <algorithm>
#include <array>

namespace brindlex::menus {
namespace {

constexpr std::array<ActionInfo, 9> actions{{
    {MenuAction::quit, "quit", "_Quitter", "Ctrl+Q"},
    {MenuAction::undo, "undo", "_Annuler", "Ctrl+Z"},
    {MenuAction::redo, "redo", "_Rétablir", "Ctrl+Shift+Z"},
    {MenuAction::cut, "cut", "Co_uper", "Ctrl+X"},
    {MenuAction::copy, "copy", "_Copier", "Ctrl+C"},
    {MenuAction::paste, "paste", "C_oller", "Ctrl+V"},
    {MenuAction::select_all, "select_all", "_Tout sélectionner", "Ctrl+A"},
    {MenuAction::fullscreen, "fullscreen", "_Plein écran", "F11"},
    {MenuAction::minimize, "minimize", "_Réduire", ""},
}};

}  // namespace

// The comparison is exact: "quit" is found, while "Quit" and "none" give nothing.
std::optional<ActionInfo> action_named(std::string_view name) {
  const auto found = std::ranges::find(actions, name, &ActionInfo::name);
  if (found == actions.end()) return std::nullopt;
  return *found;
}

// The result of the search is dereferenced unchecked, so a new enum value needs a row in the table
// before it is passed here.
ActionInfo action_info(MenuAction action) { return *std::ranges::find(actions, action, &ActionInfo::action); }

}  // namespace brindlex::menus
