#pragma once
// What a page gives for a new tray icon, apart from its picture, read and
// checked the same way by every host; each host adds the picture in the
// form it draws.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "operations/operation_arguments.hpp"
#include "menus/menu_model.hpp"

namespace brindlex {

struct TrayBasics {
  std::optional<std::string> id;
  std::optional<std::string> menu;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  bool visible = true;
};

// id, menu, title and tooltip (strings, each optional) and visible (a
// boolean, true when absent), from `host:tray|new`'s arguments.
Argument<TrayBasics> read_tray_basics(const OperationArguments& call);

// A new icon's id must be new and not empty, and its menu must exist.
menus::Result<void> check_new_tray(const TrayBasics& basics, const std::function<bool(std::string_view)>& id_taken,
                                   const menus::MenuModel& model);

}  // namespace brindlex
