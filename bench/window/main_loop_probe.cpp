/*
 * Measures how long a program's main loop takes to answer, by sending its window _NET_WM_PING
 * messages at an interval and timing the replies that come back to the root window. A thread with
 * its own X connection does all of it and fills m_pings, which is handed out only after that
 * thread is joined. The send times and m_pings grow in step, and each ping carries its index so
 * that its reply finds the right entry.
 */
#include "main_loop_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cmath>
#include <optional>

#include "memory_sampler.hpp"

namespace brindlex::bench::window {
namespace {

using Clock = std::chrono::steady_clock;

struct Atoms {
  Atom protocols;
  Atom ping;
  Atom pid;
};

// A CARDINAL or ATOM list property of `window`.
std::vector<unsigned long> long_property(Display* display, Window window, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32) {
    // Xlib hands out 32-bit items as an array of long, even where long has 64 bits. A property
    // that is absent or of another type leaves the list empty.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

// The program's mapped top-level window that takes pings.
std::optional<Window> find_window(Display* display, const Atoms& atoms, pid_t program) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  // Only direct children of the root are looked at, so a window that a window manager has put
  // inside a frame is not found.
  for (unsigned int i = 0; i < count && !found; ++i) {
    const auto pid = long_property(display, children[i], atoms.pid, XA_CARDINAL);
    if (pid.empty() || static_cast<pid_t>(pid.front()) != program) continue;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    for (const unsigned long protocol : long_property(display, children[i], atoms.protocols, XA_ATOM)) {
      if (protocol == atoms.ping) found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

MainLoopProbe::MainLoopProbe(std::string display, pid_t program, std::chrono::milliseconds interval)
    : m_thread([this, display = std::move(display), program, interval] { run(display, program, interval); }) {}

MainLoopProbe::~MainLoopProbe() { stop(); }

// May be called again, as the destructor does: the second call finds nothing to join. Pings still
// unanswered keep their -1.
std::vector<Ping> MainLoopProbe::stop() {
  m_stop.store(true);
  if (m_thread.joinable()) m_thread.join();
  return m_pings;
}

void MainLoopProbe::run(const std::string& name, pid_t program, std::chrono::milliseconds interval) {
  // Windows come and go while they are looked at (GTK makes and drops
  // some at start-up): an error about one is no reason to end the bench,
  // which is what Xlib's own handler does.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* display = XOpenDisplay(name.c_str());
  // Without a connection the probe simply yields no pings.
  if (display == nullptr) return;
  const Atoms atoms{XInternAtom(display, "WM_PROTOCOLS", False), XInternAtom(display, "_NET_WM_PING", False),
                    XInternAtom(display, "_NET_WM_PID", False)};
  // The answers go to the root window.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

  std::optional<Window> window;
  std::vector<Clock::time_point> sent;
  auto next = Clock::now();
  while (!m_stop.load()) {
    const auto now = Clock::now();
    if (now >= next) {
      // Counted from now and not from the previous due time, so a late turn is not followed by a
      // burst of pings.
      next = now + interval;
      // Tried again at each interval until the window appears, then kept for the rest of the run.
      if (!window) window = find_window(display, atoms, program);
      if (window) {
        XEvent ping{};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = *window;
        ping.xclient.message_type = atoms.protocols;
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = static_cast<long>(atoms.ping);
        // The third ping carries 2, and the reply bringing back 2 fills m_pings[2], even if
        // replies to other pings are still outstanding.
        ping.xclient.data.l[1] = static_cast<long>(sent.size());  // the "timestamp": which ping it is
        ping.xclient.data.l[2] = static_cast<long>(*window);
        XSendEvent(display, *window, False, NoEventMask, &ping);
        // Xlib buffers requests; flushing here makes the clock reading below follow the ping's
        // departure.
        XFlush(display);
        sent.push_back(Clock::now());
        m_pings.push_back({wall_ms(), -1});
      }
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    // The cast drops the fraction, so 1 ms is added below: with 4.6 ms left, poll waits 5 and not
    // 4, which would wake it before the next ping is due. An overdue ping gives 1 ms.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // Events Xlib has already read into its own queue no longer show on the socket, so poll could
    // sleep past them.
    if (XPending(display) == 0) ::poll(&connection, 1, static_cast<int>(std::max<long long>(wait, 0) + 1));
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != atoms.protocols ||
          static_cast<Atom>(event.xclient.data.l[0]) != atoms.ping) {
        continue;
      }
      const auto which = static_cast<std::size_t>(event.xclient.data.l[1]);
      // Ignores an index that was never sent, and keeps the first reply if one comes twice.
      if (which < sent.size() && m_pings[which].waited_ms < 0) {
        m_pings[which].waited_ms = std::chrono::duration<double, std::milli>(Clock::now() - sent[which]).count();
      }
    }
  }
  XCloseDisplay(display);
}

}  // namespace brindlex::bench::window
