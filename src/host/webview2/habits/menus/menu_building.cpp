#include "host/webview2/habits/menus/menu_building.hpp"

#include <string>

#include "host/webview2/habits/menus/menu_text.hpp"

namespace brindlex::windows {
namespace {

bool fill(const menus::MenuModel& model, HMENU target, const menus::Menu& menu, CommandIds& ids, int depth);

bool append_entry(const menus::MenuModel& model, HMENU target, const menus::MenuItem& item, CommandIds& ids,
                  int depth) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_ID;
  info.wID = ids.id_for(item.id);
  if (item.kind == menus::ItemKind::separator) {
    info.fType = MFT_SEPARATOR;
    return InsertMenuItemW(target, GetMenuItemCount(target), TRUE, &info) != FALSE;
  }
  std::wstring text = entry_text(item);
  info.fMask |= MIIM_STRING | MIIM_STATE;
  info.fType = MFT_STRING;
  info.dwTypeData = text.data();
  bool enabled = item.enabled;
  if (item.kind == menus::ItemKind::check && item.checked) info.fState |= MFS_CHECKED;

  OwnedMenu submenu;
  if (item.kind == menus::ItemKind::submenu) {
    const auto held = model.find_menu(item.id);
    if (held && !(*held)->entries.empty() && depth < menus::max_menu_depth) {
      submenu.reset(CreatePopupMenu());
      if (!submenu || !fill(model, submenu.get(), **held, ids, depth + 1)) return false;
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = submenu.get();
    } else {
      enabled = false;
    }
  }
  if (!enabled) info.fState |= MFS_DISABLED;
  if (InsertMenuItemW(target, GetMenuItemCount(target), TRUE, &info) == FALSE) return false;
  // The menu it hangs from destroys it from now on.
  (void)submenu.release();
  return true;
}

bool fill(const menus::MenuModel& model, HMENU target, const menus::Menu& menu, CommandIds& ids, int depth) {
  for (const std::string& id : menu.entries) {
    const auto item = model.find_item(id);
    if (item && !append_entry(model, target, **item, ids, depth)) return false;
  }
  return true;
}

}  // namespace

OwnedMenu build_menu(const menus::MenuModel& model, const menus::Menu& menu, CommandIds& ids, MenuForm form) {
  OwnedMenu built(form == MenuForm::bar ? CreateMenu() : CreatePopupMenu());
  if (!built || !fill(model, built.get(), menu, ids, 1)) return nullptr;
  return built;
}

}  // namespace brindlex::windows
