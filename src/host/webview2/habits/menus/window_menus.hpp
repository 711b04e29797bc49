#pragma once
// The page's menus on Windows: the model, the window's menu bar (an HMENU
// given to SetMenu), pop-ups through TrackPopupMenuEx, and what a choice
// does. A choice reaches the page as on Linux (menus/menu_choice.hpp),
// except for entries with an action of their own, which do it instead.
// Windows does not turn a check mark by itself: a chosen check entry
// turns here, and every place showing it follows.

#include <windows.h>

#include <functional>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "operations/menu_places.hpp"
#include "host/webview2/habits/menus/command_ids.hpp"
#include "host/webview2/habits/menus/menu_handles.hpp"
#include "host/webview2/habits/menus/window_fullscreen.hpp"
#include "menus/menu_model.hpp"

namespace brindlex::windows {

// Copy, paste, cut, undo, redo, select all: what the engine does itself.
bool is_editing_action(menus::MenuAction action);

struct WindowMenuHooks {
  // A host event for the page's listeners.
  std::function<void(std::string_view event, const nlohmann::json& payload)> emit;
  // One of the page's editing commands ("copy", "undo", ...).
  std::function<void(std::string_view command)> edit;
  // Runs a function on a later turn of the window's message loop, where a
  // menu's own loop holds up no engine event.
  std::function<void(std::move_only_function<void()>)> later;
  // Shows a pop-up and answers the chosen number, or 0; none is
  // TrackPopupMenuEx. Tests choose in its place.
  std::function<UINT(HMENU menu, POINT screen)> track_menu{};
  // The page's zoom factor: its CSS pixels are that many device-independent
  // pixels. None is 1.
  std::function<double()> page_zoom{};
};

class WindowMenus final : public MenuPlaces {
 public:
  WindowMenus(HWND window, WindowMenuHooks hooks);
  WindowMenus(const WindowMenus&) = delete;
  WindowMenus& operator=(const WindowMenus&) = delete;
  // Takes the bar off the window, if the window is still there.
  ~WindowMenus() override;

  menus::MenuModel& model() override { return m_model; }
  void rebuild_all() override;
  void refresh_all(std::string_view item) override;
  menus::Result<void> set_window_menu(const std::optional<std::string>& menu) override;
  void popup(const std::string& menu, std::optional<std::pair<double, double>> at, Responder responder) override;
  // This host has no image handles yet: every one is unknown.
  Argument<std::shared_ptr<const menus::MenuIcon>> entry_icon(const OperationArguments& call,
                                                              std::string_view key) override;

  HMENU window_bar() const { return m_bar.get(); }
  void set_page_zoom(std::function<double()> zoom) { m_hooks.page_zoom = std::move(zoom); }
  void set_fullscreen(bool wanted) {
    if (m_fullscreen.active() != wanted) m_fullscreen.toggle();
  }
  // A WM_COMMAND's id; true when it was one of the bar's entries.
  bool command(UINT id);
  // Shows `menu` at `screen` now, in the menu's own loop, and acts on the
  // choice; answers the chosen entry's id.
  std::optional<std::string> track(const std::string& menu, POINT screen, const std::optional<std::string>& tray);
  // Acts on a chosen entry as a click on it would.
  void chosen(const std::string& item, const std::optional<std::string>& tray);
  // A key press: the enabled entry of the window's menu bar whose
  // shortcut it is acts as if chosen. False when none has it, and for an
  // editing entry's key, which stays the page's and the engine's.
  bool shortcut(UINT virtual_key, bool ctrl, bool shift, bool alt);

 private:
  void act(menus::MenuAction action);
  std::optional<std::string> entry_with_shortcut(const std::string& menu, UINT virtual_key, bool ctrl, bool shift,
                                                 bool alt, int depth) const;
  POINT screen_point(std::optional<std::pair<double, double>> at) const;

  HWND m_window;
  WindowMenuHooks m_hooks;
  menus::MenuModel m_model;
  CommandIds m_ids;
  std::optional<std::string> m_bar_root;
  OwnedMenu m_bar;
  WindowFullscreen m_fullscreen;
};

}  // namespace brindlex::windows
