#include "host/webview2/habits/menus/tray_icons.hpp"

#include <windowsx.h>

#include "base/wide_text.hpp"
#include "host/webview2/habits/menus/rgba_icon.hpp"
#include "menus/tray_texts.hpp"

namespace brindlex::windows {
namespace {

nlohmann::json text_or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

HICON window_icon(HWND window) {
  auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

struct TrayIcons::Icon {
  std::string id;
  std::optional<std::string> menu;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  bool visible = true;
  bool menu_on_left_click = true;
  // Before the registration, which the shell may still draw from until
  // it is deleted.
  OwnedIcon picture;
  NotifyIcon shown;
};

TrayIcons::TrayIcons(HWND window, WindowMenus& menus, ShellNotify shell)
    : m_window(window), m_menus(menus), m_shell(std::move(shell)),
      m_taskbar_created(RegisterWindowMessageW(L"TaskbarCreated")) {}

TrayIcons::~TrayIcons() = default;

menus::Result<TrayIcons::Icon*> TrayIcons::find(std::string_view id) const {
  const auto found = m_icons.find(id);
  if (found == m_icons.end()) return std::unexpected(menus::unknown_tray_icon_text(id));
  return found->second.get();
}

menus::Result<void> TrayIcons::known(std::string_view id) const {
  if (const auto icon = find(id); !icon) return std::unexpected(icon.error());
  return {};
}

menus::Result<void> TrayIcons::check(const TraySettings& settings) const {
  return check_new_tray(settings, [this](std::string_view id) { return m_icons.contains(id); }, m_menus.model());
}

menus::Result<void> TrayIcons::show(Icon& icon) {
  const NotifyIconLook look{icon.picture ? icon.picture.get() : window_icon(m_window),
                            wide_from_utf8(icon.tooltip.value_or(icon.title.value_or(""))), !icon.visible};
  if (!icon.shown.show(look)) {
    // The shell says no more than that it refused.
    return std::unexpected("La zone de notification a refusé l'icône : " + icon.id);
  }
  return {};
}

menus::Result<std::string> TrayIcons::add(TraySettings settings) {
  if (auto checked = check(settings); !checked) return std::unexpected(checked.error());
  std::string id = settings.id.value_or("");
  while (id.empty() || m_icons.contains(id)) id = "tray-" + std::to_string(m_next_generated_id++);
  OwnedIcon picture;
  if (settings.picture) {
    picture = icon_from_rgba(*settings.picture);
    if (!picture) return std::unexpected(std::string("Image illisible : icône refusée par le système"));
  }
  auto icon = std::unique_ptr<Icon>(new Icon{id, settings.menu, settings.title, settings.tooltip, settings.visible,
                                             true, std::move(picture),
                                             NotifyIcon(m_shell, m_window, m_next_number++, callback_message)});
  if (auto shown = show(*icon); !shown) return std::unexpected(shown.error());
  m_icons.emplace(id, std::move(icon));
  return id;
}

menus::Result<void> TrayIcons::remove(std::string_view id) {
  const auto found = m_icons.find(id);
  if (found == m_icons.end()) return std::unexpected(menus::unknown_tray_icon_text(id));
  m_icons.erase(found);
  return {};
}

nlohmann::json TrayIcons::describe(std::string_view id) const {
  const auto icon = find(id);
  if (!icon) return nullptr;
  const Icon& i = **icon;
  // No picture of this host lives in a file.
  return {{"id", i.id},
          {"title", text_or_null(i.title)},
          {"tooltip", text_or_null(i.tooltip)},
          {"visible", i.visible},
          {"menu", text_or_null(i.menu)},
          {"show_menu_on_left_click", i.menu_on_left_click},
          {"icon_file", nullptr}};
}

menus::Result<void> TrayIcons::set_picture(std::string_view id, const menus::MenuIcon& picture) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  OwnedIcon made = icon_from_rgba(picture);
  if (!made) return std::unexpected(std::string("Image illisible : icône refusée par le système"));
  // The old picture goes only once the shell shows the new one.
  std::swap((*icon)->picture, made);
  return show(**icon);
}

menus::Result<void> TrayIcons::set_menu(std::string_view id, const std::optional<std::string>& menu) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  if (menu) {
    if (const auto found = m_menus.model().find_menu(*menu); !found) return std::unexpected(found.error());
  }
  (*icon)->menu = menu;
  return {};
}

// The notification area shows no title: without a tooltip, the title is
// what the pointer shows.
menus::Result<void> TrayIcons::set_title(std::string_view id, const std::optional<std::string>& title) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  (*icon)->title = title;
  return show(**icon);
}

menus::Result<void> TrayIcons::set_tooltip(std::string_view id, const std::optional<std::string>& tooltip) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  (*icon)->tooltip = tooltip;
  return show(**icon);
}

menus::Result<void> TrayIcons::set_visible(std::string_view id, bool visible) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  (*icon)->visible = visible;
  return show(**icon);
}

menus::Result<void> TrayIcons::set_show_menu_on_left_click(std::string_view id, bool show_menu) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  (*icon)->menu_on_left_click = show_menu;
  return {};
}

std::optional<LRESULT> TrayIcons::window_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == m_taskbar_created && m_taskbar_created != 0) {
    for (auto& [id, icon] : m_icons) icon->shown.added_again();
    return 0;
  }
  if (message != callback_message) return std::nullopt;
  // NOTIFYICON_VERSION_4: the event in lParam's low word, the icon's
  // number in its high word, the point in wParam.
  const auto number = static_cast<UINT>(HIWORD(lparam));
  const auto event = static_cast<UINT>(LOWORD(lparam));
  for (auto& [id, icon] : m_icons) {
    if (icon->shown.number() != number) continue;
    // The menu key and a right click both come as WM_CONTEXTMENU.
    const bool selected = event == NIN_SELECT || event == NIN_KEYSELECT;
    const bool opens = event == WM_CONTEXTMENU || (selected && icon->menu_on_left_click);
    if (opens && icon->menu) {
      const POINT at{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)};
      // Copies: what the choice sets off may remove the icon.
      const std::string menu = *icon->menu, tray = icon->id;
      m_menus.track(menu, at, tray);
    }
    break;
  }
  return 0;
}

}  // namespace brindlex::windows
