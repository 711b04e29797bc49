/*
 * Speaks to an X server over one connection per XClient, opened in the constructor and closed in
 * the destructor. Queries wait for the server's answer and give back empty or zero values when
 * Xlib reports failure; requests are only sent and flushed, so their effect shows later as events.
 * Both waits drain the event queue inside iterate_until. Finding a window by title goes through
 * the xdotool program instead and needs no XClient.
 */
#include "support/x_client.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glib-unix.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "support/child_process.hpp"

namespace brindlex::support {

XClient::XClient(const std::string& display) {
  m_display = XOpenDisplay(display.c_str());
  if (m_display == nullptr) throw std::runtime_error("cannot open display " + display);
  // Wake the main context whenever the server sends something, so waits
  // for X events use the same loop as every other wait.
  m_watch = g_unix_fd_add(
      ConnectionNumber(m_display), G_IO_IN, [](gint, GIOCondition, gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
}

XClient::~XClient() {
  // The watch polls the connection's descriptor, so it has to go before XCloseDisplay closes that
  // descriptor.
  g_source_remove(m_watch);
  XCloseDisplay(m_display);
}

WindowSize XClient::size(WindowId window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(m_display, window, &attributes) == 0) return {};
  return {attributes.width, attributes.height};
}

std::optional<unsigned long> XClient::colour_at(WindowId window, int x, int y) {
  XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Keeps the low 24 bits and drops whatever the fourth byte holds: 0xFF336699 becomes 0x336699.
  return pixel & 0xFFFFFFUL;
}

ScreenArea XClient::framed_area(WindowId window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(m_display, window, &attributes) == 0) return {};
  int x = 0;
  int y = 0;
  Window child = None;
  // attributes.x and attributes.y are relative to the parent, which may be the manager's frame, so
  // the window's own origin is translated to root coordinates instead.
  XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);

  long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 4) {
    // Xlib hands out 32-bit property items as an array of long, even where long has 64 bits.
    const auto* values = reinterpret_cast<const long*>(data);
    std::copy(values, values + 4, extents);
  }
  if (data != nullptr) XFree(data);
  // A window at (105, 130) of 800x600 with extents 5, 5, 30, 5 gives (100, 100) and 810x635.
  return {x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
          attributes.width + static_cast<int>(extents[0] + extents[1]),
          attributes.height + static_cast<int>(extents[2] + extents[3])};
}

WindowSize XClient::screen_size() {
  return {DisplayWidth(m_display, DefaultScreen(m_display)), DisplayHeight(m_display, DefaultScreen(m_display))};
}

SizeHints XClient::normal_hints(WindowId window) {
  XSizeHints hints{};
  long supplied = 0;
  SizeHints result;
  if (XGetWMNormalHints(m_display, window, &hints, &supplied) == 0) return result;
  // The flags say which fields the program set; without the flag the limit stays empty rather than
  // reading as 0x0.
  if ((hints.flags & PMinSize) != 0) result.minimum = WindowSize{hints.min_width, hints.min_height};
  if ((hints.flags & PMaxSize) != 0) result.maximum = WindowSize{hints.max_width, hints.max_height};
  return result;
}

WindowClass XClient::window_class(WindowId window) {
  XClassHint hint{};
  if (XGetClassHint(m_display, window, &hint) == 0) return {};
  // Both names are copied before Xlib's strings are freed below.
  WindowClass result{hint.res_name != nullptr ? hint.res_name : "", hint.res_class != nullptr ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return result;
}

void XClient::request_close(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(m_display, window, False, NoEventMask, &event);
  XFlush(m_display);
}

void XClient::request_resize(WindowId window, WindowSize size) {
  // await_resize depends on this selection: without it this connection gets no ConfigureNotify for
  // the window. It must come before the resize, or the event could be missed.
  XSelectInput(m_display, window, StructureNotifyMask);
  XResizeWindow(m_display, window, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
  XFlush(m_display);
}

std::optional<WindowSize> XClient::await_resize(WindowId window, WindowSize from, const Deadline& deadline) {
  std::optional<WindowSize> seen;
  iterate_until(
      [&] {
        // Stops at the first new size and leaves later events queued for the next call. From
        // 800x600, a notify of 800x600 is skipped and one of 640x480 ends the wait.
        while (!seen && XPending(m_display) > 0) {
          XEvent event{};
          XNextEvent(m_display, &event);
          if (event.type != ConfigureNotify || event.xconfigure.window != window) continue;
          const WindowSize now{event.xconfigure.width, event.xconfigure.height};
          if (now != from) seen = now;
        }
        return seen.has_value();
      },
      deadline);
  return seen;
}

bool XClient::await_window_manager(const Deadline& deadline) {
  const Window root = DefaultRootWindow(m_display);
  const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
  // Selected before the property is first read, so an announcement made after that read still
  // arrives as an event and wakes the loop.
  XSelectInput(m_display, root, PropertyChangeMask);
  XFlush(m_display);
  const auto announced = [&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool present = XGetWindowProperty(m_display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                            &after, &data) == Success &&
                         count == 1;
    // Xlib can allocate a buffer even for an empty property, so it is freed whatever the count.
    if (data != nullptr) XFree(data);
    return present;
  };
  return iterate_until(
      [&] {
        // Events serve only as a wake-up; the property itself decides. Everything queued is
        // discarded, including events for other windows.
        while (XPending(m_display) > 0) {
          XEvent event{};
          XNextEvent(m_display, &event);
        }
        return announced();
      },
      deadline);
}

std::optional<WindowId> find_window(const std::string& display, const std::string& title, const Deadline& deadline) {
  // xdotool reads the title as a regular expression, anchored here to match the whole name, and
  // --sync makes it wait for a match.
  const auto result = run_tool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"},
                               Environment{{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"DISPLAY", display}}, deadline);
  if (!result || !result->status.exited || result->status.code != 0) return std::nullopt;
  std::istringstream lines(result->output);
  WindowId window = 0;
  // When several windows match, the first id printed is taken.
  if (!(lines >> window)) return std::nullopt;
  return window;
}

}  // namespace brindlex::support
