#pragma once
// What a host shows of the page's menus, behind the menu operations every
// host runs the same way: the window's menu bar, pop-ups at a point, and
// the pictures of entries, which each host reads in its own image form.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "operations/operation_arguments.hpp"
#include "bridge/responder.hpp"
#include "menus/menu_model.hpp"

namespace brindlex {

class MenuPlaces {
 public:
  virtual ~MenuPlaces() = default;

  virtual menus::MenuModel& model() = 0;
  // After entries were added or removed somewhere.
  virtual void rebuild_all() = 0;
  // After one entry's text, state, icon or shortcut changed.
  virtual void refresh_all(std::string_view item) = 0;

  // Shows `menu` as the window's menu bar; none takes the bar away.
  virtual menus::Result<void> set_window_menu(const std::optional<std::string>& menu) = 0;
  // Pops `menu` up at `at` (the page's CSS pixels, as in a mouse event's
  // clientX/clientY), or at the pointer; answers when it closes with the
  // chosen entry's id, or null.
  virtual void popup(const std::string& menu, std::optional<std::pair<double, double>> at, Responder responder) = 0;
  // The picture named by the argument `key`, scaled for a menu.
  virtual Argument<std::shared_ptr<const menus::MenuIcon>> entry_icon(const OperationArguments& call,
                                                                      std::string_view key) = 0;
};

}  // namespace brindlex
