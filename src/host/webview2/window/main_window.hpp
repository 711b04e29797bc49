#pragma once
// The program's one top-level window on Windows: its class, its first
// size fitted to the monitor's work area, the product's icon from the
// resources, and what it tells its owner (resized, asked to close, gone).
// What fills it is the engine's controller, placed by the owner.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace brindlex::windows {

struct MainWindowEvents {
  std::function<void(RECT client)> resized;
  // The close button, Alt+F4, the system menu: the owner decides, and
  // destroys the window once it may go.
  std::function<void()> close_requested;
  // The window has gone; the message loop should end.
  std::function<void()> destroyed;
  // A timer the owner set on the window with SetTimer.
  std::function<void(UINT_PTR id)> timer{};
  // The window took the keyboard while not minimised (WM_SETFOCUS, which
  // activation brings): the owner hands it on to what fills it.
  std::function<void()> focused{};
  // The window moved on the screen.
  std::function<void()> moved{};
  // Minimised (false), or shown again (true).
  std::function<void(bool visible)> visibility{};
  // The session is ending (WM_QUERYENDSESSION, with its flags): true lets
  // it end now. Then whether it does end (WM_ENDSESSION).
  std::function<bool(LPARAM flags)> session_ending{};
  std::function<void(bool ending)> session_ended{};
};

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

class MainWindow {
 public:
  // Fails (nullptr window) only when the system refuses a window.
  explicit MainWindow(MainWindowEvents events);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return m_window.get(); }
  void show();
  void set_title(const std::wstring& title);
  // Set once what they need exists (the file queue, the close sequence).
  void set_session_events(std::function<bool(LPARAM flags)> ending, std::function<void(bool ending)> ended) {
    m_events.session_ending = std::move(ending);
    m_events.session_ended = std::move(ended);
  }
  // Goes now; the events' `destroyed` follows.
  void close() { m_window.reset(); }

  // Messages that other owners handle (menu commands, tray icon clicks,
  // Explorer's restart): an answer ends the message there. The hook holds
  // until the scope it answers goes.
  using MessageHook = std::function<std::optional<LRESULT>(UINT message, WPARAM wparam, LPARAM lparam)>;
  class HookScope {
   public:
    explicit HookScope(MainWindow& window) : m_window(window) {}
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    ~HookScope() { m_window.m_hook = nullptr; }

   private:
    MainWindow& m_window;
  };
  [[nodiscard]] HookScope hook_messages(MessageHook hook) {
    m_hook = std::move(hook);
    return HookScope(*this);
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  MainWindowEvents m_events;
  MessageHook m_hook;
  bool m_minimised = false;
  OwnedWindow m_window;
};

}  // namespace brindlex::windows
