#pragma once
// The host operations of the Windows window. Links go to the system's
// handler for their scheme (ShellExecuteExW), message boxes are MessageBoxW,
// events, menus and tray icons are the shared operations over this
// window's own (Win32 menus, Shell_NotifyIconW); message boxes are
// shown on a later turn of the window's loop so that no engine event
// waits on a modal loop. Operations this host does not offer yet fail
// with a French text that names them; the page goes on.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/host_operations.hpp"
#include "operations/operation_arguments.hpp"
#include "operations/page_events.hpp"
#include "host/webview2/habits/menus/tray_icons.hpp"
#include "host/webview2/habits/menus/window_menus.hpp"

namespace brindlex::windows {

// Runs a function on a later turn of the window's message loop.
using LaterOnWindowThread = std::function<void(std::move_only_function<void()>)>;

class WindowsHostOperations final : public HostOperations {
 public:
  // `events` holds the page's listeners; `edit` runs one of the page's
  // editing commands, for the menus' choices.
  WindowsHostOperations(HWND window, LaterOnWindowThread later, PageEvents& events,
                        std::function<void(std::string_view command)> edit = {})
      : m_window(window),
        m_later(std::move(later)),
        m_events(events),
        m_menus(window, WindowMenuHooks{[&events](std::string_view event, const nlohmann::json& payload) {
                                          events.emit(event, payload);
                                        },
                                        std::move(edit), m_later}),
        m_trays(window, m_menus) {}

  void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) override;
  // The menu bar's commands and the tray icons' messages, from the
  // window's procedure; nothing for other messages.
  std::optional<LRESULT> window_message(UINT message, WPARAM wparam, LPARAM lparam);
  // A key press the web view reports: the window menu's shortcut, if any.
  bool shortcut(UINT virtual_key, bool ctrl, bool shift, bool alt) {
    return m_menus.shortcut(virtual_key, ctrl, shift, alt);
  }
  // The page's element asked for the whole screen, or left it.
  void full_screen(bool wanted) { m_menus.set_fullscreen(wanted); }
  // Where the page's zoom is read, for placing its pop-up menus.
  void set_page_zoom(std::function<double()> zoom) { m_menus.set_page_zoom(std::move(zoom)); }

  static constexpr const char* unavailable_text = "Opération indisponible dans cette version pour Windows : ";

 private:
  void open_url(const OperationArguments& call, Responder responder);
  void show_message(const OperationArguments& call, Responder responder);

  HWND m_window;
  LaterOnWindowThread m_later;
  PageEvents& m_events;
  WindowMenus m_menus;
  TrayIcons m_trays;
};

}  // namespace brindlex::windows
