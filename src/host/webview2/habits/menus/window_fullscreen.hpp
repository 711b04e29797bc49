#pragma once
// The default menu's "Plein écran": the window without its frame over the
// whole monitor, and back to where it was.

#include <windows.h>

namespace brindlex::windows {

class WindowFullscreen {
 public:
  explicit WindowFullscreen(HWND window) : m_window(window) {}
  void toggle();
  bool active() const { return m_active; }

 private:
  HWND m_window;
  bool m_active = false;
  LONG_PTR m_style = 0;
  WINDOWPLACEMENT m_placement{};
};

}  // namespace brindlex::windows
