/*
 * Gives input by running xdotool, and follows the top-level windows of a screen over a separate
 * Xlib connection. The waits of TopLevelWatch hand a condition to await, which takes the queued X
 * events and then tests the condition against the server's current state. The events themselves
 * are thrown away: they say that something changed, and shown() or menus() then finds out what.
 */
#include "harness/x_input.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glib-unix.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace brindlex::integration {
namespace {

// A window may go away between listing it and asking about it; Xlib's
// default handler would end the test process for that.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }
// Xlib has one error handler for the whole process, so the constructor keeps the replaced one here
// for the destructor to put back.
XErrorHandler previous_error_handler = nullptr;

// Reads a property holding 32-bit items, such as window ids or atoms, up to 4096 of them. A
// missing property or one of another format gives an empty list.
std::vector<WindowId> window_list_property(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<WindowId> windows;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib delivers format 32 data as an array of C longs, even where a long has 64 bits, so the
    // items must not be read as 32-bit integers.
    const auto* ids = reinterpret_cast<const unsigned long*>(data);
    windows.assign(ids, ids + count);
  }
  // Xlib may have allocated data even when the format was not the expected one, so it is freed
  // outside the check.
  if (data != nullptr) XFree(data);
  return windows;
}

// Override-redirect windows, such as menus and tooltips, are left out here; menus() looks for
// those. A window that has gone fails the attribute call and counts as not viewable.
bool viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
         attributes.override_redirect == False;
}

}  // namespace

bool XInput::xdotool(std::vector<std::string> arguments) const {
  std::vector<std::string> argv{"xdotool"};
  for (auto& argument : arguments) argv.push_back(std::move(argument));
  const auto result = run_tool(argv, {{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"DISPLAY", m_display}}, Deadline(20s));
  // No result, an end other than a normal exit, and a nonzero exit code all count as failure.
  return result && result->status.exited && result->status.code == 0;
}

bool XInput::click(WindowId window, Point at, int button, const std::vector<std::string>& modifiers) const {
  // No --sync: it waits for the pointer to move, forever when it is
  // already there; the server keeps the motion before the press anyway.
  std::vector<std::string> arguments{"mousemove", "--window", std::to_string(window), std::to_string(at.x),
                                     std::to_string(at.y)};
  // One xdotool run takes the whole chain, so the modifiers are held around the click. With
  // "ctrl", button 1 and the point 5, 7 the arguments end in: 5 7 keydown ctrl click 1 keyup ctrl.
  for (const auto& modifier : modifiers) arguments.insert(arguments.end(), {"keydown", modifier});
  arguments.insert(arguments.end(), {"click", std::to_string(button)});
  for (const auto& modifier : modifiers) arguments.insert(arguments.end(), {"keyup", modifier});
  return xdotool(std::move(arguments));
}

bool XInput::move(Point at) const { return xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y)}); }

bool XInput::key(std::string_view keys) const { return xdotool({"key", std::string(keys)}); }

bool XInput::type(std::string_view text) const { return xdotool({"type", std::string(text)}); }

bool XInput::focus(WindowId window, bool window_manager) const {
  // A window mapped a moment ago may not take the focus yet (the window
  // manager is still framing it, on a loaded machine): asked again, briefly.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Five attempts have four pauses between them, so the pauses add at most 800 ms to the time
    // xdotool takes.
    if (attempt > 0) std::this_thread::sleep_for(200ms);
    // windowactivate is a request to the window manager, while windowfocus sets the X focus
    // directly and so works without one.
    if (xdotool({window_manager ? "windowactivate" : "windowfocus", "--sync", std::to_string(window)})) return true;
  }
  return false;
}

TopLevelWatch::TopLevelWatch(const std::string& display) {
  m_display = XOpenDisplay(display.c_str());
  if (m_display == nullptr) throw std::runtime_error("cannot open display " + display);
  // Installed after the display has opened: a constructor that throws gets no destructor call to
  // restore the handler.
  previous_error_handler = XSetErrorHandler(ignore_x_error);
  // Maps and unmaps of top-level windows (or of a window manager's frames)
  // and changes of its client list all reach the root window.
  XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask | PropertyChangeMask);
  // Xlib buffers requests, so without the flush the server might not yet know which events to send
  // when the loop starts waiting.
  XFlush(m_display);
  // The callback reads nothing. The watch is there to wake the GLib main loop when the connection
  // has data, and await takes the events out.
  m_watch = g_unix_fd_add(
      ConnectionNumber(m_display), G_IO_IN, [](gint, GIOCondition, gpointer) -> gboolean { return G_SOURCE_CONTINUE; },
      nullptr);
}

TopLevelWatch::~TopLevelWatch() {
  // The watch is removed before the connection closes, so the main loop is not left polling a
  // closed descriptor.
  g_source_remove(m_watch);
  XCloseDisplay(m_display);
  XSetErrorHandler(previous_error_handler);
}

std::vector<WindowId> TopLevelWatch::shown() {
  const Window root = DefaultRootWindow(m_display);
  std::vector<WindowId> windows =
      window_list_property(m_display, root, XInternAtom(m_display, "_NET_CLIENT_LIST", False));
  // An empty client list is treated like a missing one, and both fall back to the root window's
  // children.
  if (windows.empty()) {
    Window tree_root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, root, &tree_root, &parent, &children, &count) != 0 && children != nullptr) {
      windows.assign(children, children + count);
      XFree(children);
    }
  }
  std::erase_if(windows, [&](WindowId window) { return !viewable(m_display, window); });
  return windows;
}

bool TopLevelWatch::await(const std::function<bool()>& check, const Deadline& deadline) {
  return iterate_until(
      [&] {
        for (;;) {
          // Queued events are taken before the check, so a change that arrives later leaves
          // something to wake the loop for another check.
          while (XPending(m_display) > 0) {
            XEvent event{};
            XNextEvent(m_display, &event);
          }
          if (check()) return true;
          // Events read while checking would not wake the loop again.
          if (XQLength(m_display) == 0) return false;
        }
      },
      deadline);
}

std::optional<WindowId> TopLevelWatch::await_shown(const std::function<bool(WindowId)>& accept,
                                                   const Deadline& deadline) {
  std::optional<WindowId> found;
  await(
      [&] {
        const auto windows = shown();
        const auto match = std::ranges::find_if(windows, accept);
        if (match != windows.end()) found = *match;
        return found.has_value();
      },
      deadline);
  return found;
}

bool TopLevelWatch::await_gone(WindowId window, const Deadline& deadline) {
  return await(
      [&] {
        // Being unmapped is enough, the window need not be destroyed. One that was not shown to
        // begin with passes at the first check.
        const auto windows = shown();
        return std::ranges::find(windows, window) == windows.end();
      },
      deadline);
}

std::vector<WindowId> TopLevelWatch::menus() {
  std::vector<WindowId> windows;
  Window tree_root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Menus bypass the window manager and so are missing from its client list, which is why the root
  // window's children are read directly.
  if (XQueryTree(m_display, DefaultRootWindow(m_display), &tree_root, &parent, &children, &count) != 0 &&
      children != nullptr) {
    windows.assign(children, children + count);
    XFree(children);
  }
  std::erase_if(windows, [&](WindowId window) {
    XWindowAttributes attributes{};
    const bool popup = XGetWindowAttributes(m_display, window, &attributes) != 0 &&
                       attributes.map_state == IsViewable && attributes.override_redirect == True;
    // The suffix covers the types ending in _MENU, _POPUP_MENU and _DROPDOWN_MENU.
    return !popup || !window_type(window).ends_with("_MENU");
  });
  return windows;
}

std::optional<WindowId> TopLevelWatch::await_menu(const Deadline& deadline, WindowId other_than) {
  std::optional<WindowId> found;
  await(
      [&] {
        const auto windows = menus();
        // No window has id 0, so the default excludes nothing. Passing an open menu's id lets a
        // test wait for its submenu.
        const auto match = std::ranges::find_if(windows, [&](WindowId window) { return window != other_than; });
        if (match != windows.end()) found = *match;
        return found.has_value();
      },
      deadline);
  return found;
}

bool TopLevelWatch::await_no_menu(const Deadline& deadline) {
  return await([&] { return menus().empty(); }, deadline);
}

Point TopLevelWatch::origin(WindowId window) {
  Point at;
  Window child = 0;
  // A window's own position is relative to its parent, which may be a window manager's frame, so
  // the corner is translated to the root. In a frame at 100, 50 with the client 24 pixels down,
  // the result is 100, 74.
  XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &at.x, &at.y, &child);
  return at;
}

std::optional<WindowId> TopLevelWatch::transient_for(WindowId window) {
  Window owner = 0;
  if (XGetTransientForHint(m_display, window, &owner) == 0 || owner == 0) return std::nullopt;
  return owner;
}

std::string TopLevelWatch::window_type(WindowId window) {
  const auto types = window_list_property(m_display, window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False));
  if (types.empty()) return {};
  // The property may list several types in order of preference; the first is taken.
  char* name = XGetAtomName(m_display, types.front());
  std::string text = name != nullptr ? name : "";
  if (name != nullptr) XFree(name);
  return text;
}

std::string TopLevelWatch::role(WindowId window) {
  XTextProperty property{};
  if (XGetTextProperty(m_display, window, &property, XInternAtom(m_display, "WM_WINDOW_ROLE", False)) == 0) return {};
  std::string text;
  if (property.value != nullptr && property.format == 8) {
    text.assign(reinterpret_cast<const char*>(property.value), property.nitems);
  }
  if (property.value != nullptr) XFree(property.value);
  return text;
}

std::string TopLevelWatch::title(WindowId window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length is counted in 4-byte units, so at most 16384 bytes of title are read.
  if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 4096, False,
                         XInternAtom(m_display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return text;
}

}  // namespace brindlex::integration
