#pragma once
// The page's icons in the Windows notification area. Each shows its own
// picture (an HICON made from the page's image) or the window's icon,
// opens its menu (one of the page's, through WindowMenus) on a right
// click, and on a left click unless the page asks otherwise. When Explorer
// restarts, its "TaskbarCreated" message has every icon added again.

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "operations/tray_settings.hpp"
#include "host/webview2/habits/menus/menu_handles.hpp"
#include "host/webview2/habits/menus/notify_icon.hpp"
#include "host/webview2/habits/menus/window_menus.hpp"

namespace brindlex::windows {

struct TraySettings : TrayBasics {
  std::optional<menus::MenuIcon> picture;  // none: the window's icon
};

class TrayIcons {
 public:
  // The window's message for its icons' clicks.
  static constexpr UINT callback_message = WM_APP + 0x54;

  TrayIcons(HWND window, WindowMenus& menus, ShellNotify shell = system_shell_notify());
  TrayIcons(const TrayIcons&) = delete;
  TrayIcons& operator=(const TrayIcons&) = delete;
  ~TrayIcons();

  menus::Result<void> check(const TraySettings& settings) const;
  menus::Result<std::string> add(TraySettings settings);
  menus::Result<void> remove(std::string_view id);
  menus::Result<void> known(std::string_view id) const;
  // {id, title, tooltip, visible, menu, show_menu_on_left_click, icon_file},
  // or null.
  nlohmann::json describe(std::string_view id) const;

  menus::Result<void> set_picture(std::string_view id, const menus::MenuIcon& picture);
  menus::Result<void> set_menu(std::string_view id, const std::optional<std::string>& menu);
  menus::Result<void> set_title(std::string_view id, const std::optional<std::string>& title);
  menus::Result<void> set_tooltip(std::string_view id, const std::optional<std::string>& tooltip);
  menus::Result<void> set_visible(std::string_view id, bool visible);
  menus::Result<void> set_show_menu_on_left_click(std::string_view id, bool show);

  // The icons' clicks and Explorer's restart; nothing for other messages.
  std::optional<LRESULT> window_message(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  struct Icon;
  menus::Result<Icon*> find(std::string_view id) const;
  menus::Result<void> show(Icon& icon);

  HWND m_window;
  WindowMenus& m_menus;
  ShellNotify m_shell;
  UINT m_taskbar_created;
  std::map<std::string, std::unique_ptr<Icon>, std::less<>> m_icons;
  UINT m_next_number = 1;
  unsigned m_next_generated_id = 1;  // "tray-<n>" for icons the page does not name
};

}  // namespace brindlex::windows
