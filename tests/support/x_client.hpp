#pragma once
// A plain X client on a test screen, for reading what a program's window
// looks like to a window manager and for asking what a window manager
// would ask of it.

#include <optional>
#include <ostream>
#include <string>

#include "support/deadline.hpp"

typedef struct _XDisplay Display;

namespace brindlex::support {

using WindowId = unsigned long;

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// A window's place and size on the screen, in the screen's pixels.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// WM_CLASS: the instance and class names a desktop matches a window by.
struct WindowClass {
  std::string instance;
  std::string name;
  bool operator==(const WindowClass&) const = default;
  friend void PrintTo(const WindowClass& value, std::ostream* out) { *out << value.instance << ", " << value.name; }
};

struct SizeHints {
  std::optional<WindowSize> minimum;  // PMinSize
  std::optional<WindowSize> maximum;  // PMaxSize
};

class XClient {
 public:
  explicit XClient(const std::string& display);
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();

  WindowSize size(WindowId window);
  // The colour a window shows at (x, y) of its own area, as 0xRRGGBB on a
  // true-colour screen; nothing when the point is outside it.
  std::optional<unsigned long> colour_at(WindowId window, int x, int y);
  // Where the window is with the frame its window manager drew around it
  // (_NET_FRAME_EXTENTS; none without a window manager).
  ScreenArea framed_area(WindowId window);
  WindowSize screen_size();
  SizeHints normal_hints(WindowId window);
  WindowClass window_class(WindowId window);

  // What a window manager's close button does: WM_DELETE_WINDOW.
  void request_close(WindowId window);
  // A resize request as any client may make it; a window manager applies
  // its size hints before granting it.
  void request_resize(WindowId window, WindowSize size);
  // The size of the first ConfigureNotify for `window` that differs from
  // `from`; nothing before the deadline.
  std::optional<WindowSize> await_resize(WindowId window, WindowSize from, const Deadline& deadline);

  // True once a window manager has announced itself on the root window.
  bool await_window_manager(const Deadline& deadline);

 private:
  Display* m_display = nullptr;
  unsigned m_watch = 0;
};

// The id of the mapped top-level window whose whole title is `title`.
std::optional<WindowId> find_window(const std::string& display, const std::string& title, const Deadline& deadline);

}  // namespace brindlex::support
