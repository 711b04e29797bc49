#include "host/webview2/habits/menus/window_menus.hpp"

#include "host/webview2/habits/menus/shortcut_keys.hpp"

#include <cmath>
#include <utility>

#include "operations/operation_readers.hpp"
#include "host/webview2/habits/menus/menu_building.hpp"
#include "menus/menu_choice.hpp"

namespace brindlex::windows {

bool is_editing_action(menus::MenuAction action) {
  switch (action) {
    case menus::MenuAction::undo:
    case menus::MenuAction::redo:
    case menus::MenuAction::cut:
    case menus::MenuAction::copy:
    case menus::MenuAction::paste:
    case menus::MenuAction::select_all:
      return true;
    default:
      return false;
  }
}

WindowMenus::WindowMenus(HWND window, WindowMenuHooks hooks)
    : m_window(window), m_hooks(std::move(hooks)), m_fullscreen(window) {}

WindowMenus::~WindowMenus() {
  if (!m_bar) return;
  if (IsWindow(m_window) && GetMenu(m_window) == m_bar.get()) {
    SetMenu(m_window, nullptr);
  } else if (!IsWindow(m_window)) {
    // The window took its menu with it.
    (void)m_bar.release();
  }
}

void WindowMenus::rebuild_all() {
  m_ids.keep_only([this](const std::string& item) { return m_model.find_item(item).has_value(); });
  if (!m_bar_root) return;
  // A root that is gone (a submenu the page removed) shows as empty.
  const auto root = m_model.find_menu(*m_bar_root);
  OwnedMenu bar = root ? build_menu(m_model, **root, m_ids, MenuForm::bar) : OwnedMenu(CreateMenu());
  if (!bar) return;
  SetMenu(m_window, bar.get());
  DrawMenuBar(m_window);
  m_bar = std::move(bar);
}

// A Win32 menu is cheap to make again, and nothing in it keeps state of
// its own: one changed entry rebuilds the bar.
void WindowMenus::refresh_all(std::string_view) { rebuild_all(); }

menus::Result<void> WindowMenus::set_window_menu(const std::optional<std::string>& menu) {
  if (menu) {
    if (const auto found = m_model.find_menu(*menu); !found) return std::unexpected(found.error());
  }
  m_bar_root = menu;
  if (menu) {
    rebuild_all();
    if (!m_bar) return std::unexpected("Le menu n'a pas pu être créé : " + *menu);
    return {};
  }
  SetMenu(m_window, nullptr);
  DrawMenuBar(m_window);
  m_bar.reset();
  return {};
}

POINT WindowMenus::screen_point(std::optional<std::pair<double, double>> at) const {
  POINT point{};
  if (!at) {
    GetCursorPos(&point);
    return point;
  }
  // The page's CSS pixels are the window's at its monitor's scale and the
  // page's zoom.
  const UINT dpi = GetDpiForWindow(m_window);
  const double zoom = m_hooks.page_zoom ? m_hooks.page_zoom() : 1.0;
  const double scale = (dpi == 0 ? 1.0 : dpi / 96.0) * (zoom > 0 ? zoom : 1.0);
  point.x = static_cast<LONG>(std::lround(at->first * scale));
  point.y = static_cast<LONG>(std::lround(at->second * scale));
  ClientToScreen(m_window, &point);
  return point;
}

void WindowMenus::popup(const std::string& menu, std::optional<std::pair<double, double>> at, Responder responder) {
  if (const auto found = m_model.find_menu(menu); !found) return responder.answer(command_failure(found.error()));
  m_hooks.later([this, menu, at, responder = std::move(responder)]() mutable {
    if (!m_model.find_menu(menu)) return responder.answer(command_failure("Le menu n'a pas pu s'ouvrir : " + menu));
    const auto chosen_item = track(menu, screen_point(at), std::nullopt);
    responder.answer(chosen_item ? nlohmann::json(*chosen_item) : nlohmann::json());
  });
}

std::optional<std::string> WindowMenus::track(const std::string& menu, POINT screen,
                                              const std::optional<std::string>& tray) {
  const auto found = m_model.find_menu(menu);
  if (!found) return std::nullopt;
  const OwnedMenu shown = build_menu(m_model, **found, m_ids, MenuForm::popup);
  if (!shown) return std::nullopt;
  // Without the foreground, a tray icon's menu would stay open when the
  // user clicks elsewhere; the empty message after lets it close at once.
  UINT picked = 0;
  if (m_hooks.track_menu) {
    picked = m_hooks.track_menu(shown.get(), screen);
  } else {
    SetForegroundWindow(m_window);
    picked = static_cast<UINT>(TrackPopupMenuEx(shown.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x,
                                                screen.y, m_window, nullptr));
    PostMessageW(m_window, WM_NULL, 0, 0);
  }
  const auto item = m_ids.item_for(picked);
  if (!item) return std::nullopt;
  chosen(*item, tray);
  return item;
}

bool WindowMenus::command(UINT id) {
  const auto item = m_ids.item_for(id);
  if (!item) return false;
  chosen(*item, std::nullopt);
  return true;
}

void WindowMenus::chosen(const std::string& id, const std::optional<std::string>& tray) {
  const auto item = m_model.find_item(id);
  if (!item) return;
  bool checked = false;
  if ((*item)->kind == menus::ItemKind::check) {
    checked = !(*item)->checked;
    (void)m_model.set_checked(id, checked);
    refresh_all(id);
  }
  if ((*item)->action != menus::MenuAction::none) return act((*item)->action);
  if (m_hooks.emit) m_hooks.emit(menus::menu_item_event, menus::menu_choice_payload(**item, checked, tray));
}

bool WindowMenus::shortcut(UINT virtual_key, bool ctrl, bool shift, bool alt) {
  if (!m_bar_root) return false;
  const auto item = entry_with_shortcut(*m_bar_root, virtual_key, ctrl, shift, alt, 0);
  if (!item) return false;
  // The engine copies, pastes and undoes by the key itself, with the
  // user's gesture and the page's own handlers seeing it; a key taken
  // here would reach neither (a handled accelerator never reaches the page).
  const auto found = m_model.find_item(*item);
  if (found && is_editing_action((*found)->action)) return false;
  chosen(*item, std::nullopt);
  return true;
}

// Depth first, in the order the bar shows them, as a menu bar reads its keys.
std::optional<std::string> WindowMenus::entry_with_shortcut(const std::string& menu, UINT virtual_key, bool ctrl,
                                                            bool shift, bool alt, int depth) const {
  const auto found = m_model.find_menu(menu);
  if (!found || depth > menus::max_menu_depth) return std::nullopt;
  for (const std::string& id : (*found)->entries) {
    const auto item = m_model.find_item(id);
    if (!item || !(*item)->enabled) continue;
    if ((*item)->kind == menus::ItemKind::submenu) {
      if (auto inner = entry_with_shortcut(id, virtual_key, ctrl, shift, alt, depth + 1)) return inner;
      continue;
    }
    if ((*item)->shortcut && is_pressed(*(*item)->shortcut, virtual_key, ctrl, shift, alt)) return id;
  }
  return std::nullopt;
}

void WindowMenus::act(menus::MenuAction action) {
  const auto edit = [this](std::string_view command) {
    if (m_hooks.edit) m_hooks.edit(command);
  };
  switch (action) {
    case menus::MenuAction::none: break;
    // The same request as the window's close button.
    case menus::MenuAction::quit: PostMessageW(m_window, WM_CLOSE, 0, 0); break;
    case menus::MenuAction::undo: edit("undo"); break;
    case menus::MenuAction::redo: edit("redo"); break;
    case menus::MenuAction::cut: edit("cut"); break;
    case menus::MenuAction::copy: edit("copy"); break;
    case menus::MenuAction::paste: edit("paste"); break;
    case menus::MenuAction::select_all: edit("selectAll"); break;
    case menus::MenuAction::fullscreen: m_fullscreen.toggle(); break;
    case menus::MenuAction::minimize: ShowWindow(m_window, SW_MINIMIZE); break;
  }
}

Argument<std::shared_ptr<const menus::MenuIcon>> WindowMenus::entry_icon(const OperationArguments& call,
                                                                         std::string_view key) {
  const auto id = integer(call, key);
  if (!id) return std::unexpected(id.error());
  return std::unexpected("Ressource inconnue : " + std::to_string(*id));
}

}  // namespace brindlex::windows
