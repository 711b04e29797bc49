/*
 * Toggles a window between its framed form and its nearest monitor's full area, with the style and
 * placement saved on entry serving the way back.
 */
#include "host/webview2/habits/menus/window_fullscreen.hpp"

namespace brindlex::windows {

void WindowFullscreen::toggle() {
  if (m_active) {
    SetWindowLongPtrW(m_window, GWL_STYLE, m_style);
    SetWindowPlacement(m_window, &m_placement);
    // Moves and resizes nothing; SWP_FRAMECHANGED makes Windows apply the style just restored.
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    m_active = false;
    return;
  }
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  m_placement.length = sizeof(m_placement);
  // Both queries come before any change, so a failure leaves the window and m_active untouched.
  if (!GetWindowPlacement(m_window, &m_placement) ||
      !GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return;
  }
  m_style = GetWindowLongPtrW(m_window, GWL_STYLE);
  SetWindowLongPtrW(m_window, GWL_STYLE, m_style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
  const RECT& area = monitor.rcMonitor;
  SetWindowPos(m_window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  m_active = true;
}

}  // namespace brindlex::windows
