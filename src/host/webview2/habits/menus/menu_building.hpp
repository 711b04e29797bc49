#pragma once
// A page's menu as a Win32 menu: a bar (CreateMenu) for the window or a
// pop-up (CreatePopupMenu) for a click, with every entry's text, check
// mark, enabled state and submenu, and the numbers of CommandIds. An empty
// submenu would open as a blank box: it shows greyed out instead, with
// nothing to open, as on the other desktops.

#include "host/webview2/habits/menus/command_ids.hpp"
#include "host/webview2/habits/menus/menu_handles.hpp"
#include "menus/menu_model.hpp"

namespace brindlex::windows {

enum class MenuForm { bar, popup };

// nullptr when the system refuses a menu.
OwnedMenu build_menu(const menus::MenuModel& model, const menus::Menu& menu, CommandIds& ids, MenuForm form);

}  // namespace brindlex::windows
