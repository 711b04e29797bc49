#pragma once
// Input as a user gives it (pointer and keys through the X server's test
// extension, with xdotool), and the top-level windows that a program
// shows and takes away, for driving real dialogs.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/x_display.hpp"

namespace brindlex::integration {

struct Point {
  int x = 0;
  int y = 0;
};

class XInput {
 public:
  explicit XInput(std::string display) : m_display(std::move(display)) {}

  // Moves the pointer to `at` (in `window`'s own coordinates) and clicks
  // `button` with the `modifiers` held (xdotool key names: "ctrl", "alt").
  bool click(WindowId window, Point at, int button = 1, const std::vector<std::string>& modifiers = {}) const;
  // Moves the pointer to `at` on the screen.
  bool move(Point at) const;
  // One key or chord, xdotool names: "Return", "Escape", "ctrl+a".
  bool key(std::string_view keys) const;
  // Types `text` key by key into whatever has the keyboard focus.
  bool type(std::string_view text) const;
  // Gives `window` the keyboard focus; with a window manager, activates it.
  bool focus(WindowId window, bool window_manager) const;

 private:
  bool xdotool(std::vector<std::string> arguments) const;
  std::string m_display;
};

class TopLevelWatch {
 public:
  explicit TopLevelWatch(const std::string& display);
  TopLevelWatch(const TopLevelWatch&) = delete;
  TopLevelWatch& operator=(const TopLevelWatch&) = delete;
  ~TopLevelWatch();

  // The client windows on the screen now: the window manager's client
  // list or, without one, the mapped children of the root window.
  std::vector<WindowId> shown();
  // The first shown window for which `accept` holds; nothing before the
  // deadline.
  std::optional<WindowId> await_shown(const std::function<bool(WindowId)>& accept, const Deadline& deadline);
  // True once `window` is no longer shown.
  bool await_gone(WindowId window, const Deadline& deadline);

  // Open menus (pop-ups and drop-downs): mapped windows that bypass the
  // window manager and call themselves menus.
  std::vector<WindowId> menus();
  // The first open menu other than `other_than`; nothing before the
  // deadline.
  std::optional<WindowId> await_menu(const Deadline& deadline, WindowId other_than = 0);
  // True once no menu is open.
  bool await_no_menu(const Deadline& deadline);

  // Where `window`'s top-left corner is on the screen.
  Point origin(WindowId window);

  std::optional<WindowId> transient_for(WindowId window);
  // _NET_WM_WINDOW_TYPE, e.g. "_NET_WM_WINDOW_TYPE_DIALOG"; empty if unset.
  std::string window_type(WindowId window);
  // WM_WINDOW_ROLE, e.g. "GtkFileChooserDialog"; empty if unset.
  std::string role(WindowId window);
  // _NET_WM_NAME (UTF-8), the title a window manager shows; empty if unset.
  std::string title(WindowId window);

 private:
  // Runs `check` each time the server reports a change on the screen.
  bool await(const std::function<bool()>& check, const Deadline& deadline);

  Display* m_display = nullptr;
  unsigned m_watch = 0;
};

}  // namespace brindlex::integration
