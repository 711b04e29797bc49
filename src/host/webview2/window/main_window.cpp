#include "host/webview2/window/main_window.hpp"

#include <string>

#include "base/identity.hpp"
#include "base/wide_text.hpp"
#include "shell/window_sizes.hpp"

namespace brindlex::windows {
namespace {

constexpr const wchar_t* window_class_name = L"BrindlexVellumoryWindow";
// The icon group's id in the resource script.
constexpr int program_icon_id = 32512;
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;

void register_window_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(program_icon_id));
  window_class.hIconSm = window_class.hIcon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = window_class_name;
  // A second registration in the same process fails harmlessly.
  RegisterClassExW(&window_class);
}

// The window's pixels per logical pixel: the monitor's scale, with
// per-monitor DPI awareness (see the manifest).
double scale_of(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  return dpi == 0 ? 1.0 : static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI;
}

int to_pixels(int logical, double scale) { return static_cast<int>(logical * scale + 0.5); }
int to_logical(int pixels, double scale) { return static_cast<int>(pixels / scale); }

// What the frame adds around a content area, in logical pixels.
Size frame_size(HWND window) {
  RECT area{0, 0, 100, 100};
  AdjustWindowRectExForDpi(&area, window_style, FALSE, 0, GetDpiForWindow(window));
  const double scale = scale_of(window);
  return {to_logical(area.right - area.left - 100, scale), to_logical(area.bottom - area.top - 100, scale)};
}

// The work area of the monitor the window is on, in logical pixels.
Size work_area_size(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const double scale = scale_of(window);
  return {to_logical(monitor.rcWork.right - monitor.rcWork.left, scale),
          to_logical(monitor.rcWork.bottom - monitor.rcWork.top, scale)};
}

// The window's outer size for a content size, in the monitor's pixels.
SIZE outer_pixels(HWND window, Size content) {
  const Size frame = frame_size(window);
  const double scale = scale_of(window);
  return {to_pixels(content.width + frame.width, scale), to_pixels(content.height + frame.height, scale)};
}

}  // namespace

MainWindow::MainWindow(MainWindowEvents events) : m_events(std::move(events)) {
  register_window_class(&MainWindow::procedure);
  const std::wstring title = wide_from_utf8(product_name);
  // Made first and sized after: the monitor's scale is known only once
  // the window is on it.
  HWND window = CreateWindowExW(0, window_class_name, title.c_str(), window_style, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  m_window.reset(window);
  if (window == nullptr) return;
  const WindowSizes sizes = fit_window_sizes(work_area_size(window), frame_size(window));
  const SIZE outer = outer_pixels(window, sizes.initial);
  SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::show() {
  ShowWindow(m_window.get(), SW_SHOWDEFAULT);
  UpdateWindow(m_window.get());
}

void MainWindow::set_title(const std::wstring& title) { SetWindowTextW(m_window.get(), title.c_str()); }

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // The handle is gone with this message; the owner must not destroy it again.
    (void)self->m_window.release();
    if (self->m_events.destroyed) self->m_events.destroyed();
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle_message(window, message, wparam, lparam);
}

// `window` rather than m_window: the first messages come while the
// window is being made, before m_window holds it.
LRESULT MainWindow::handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (m_hook) {
    if (const auto answered = m_hook(message, wparam, lparam)) return *answered;
  }
  switch (message) {
    case WM_SIZE: {
      const bool minimised = wparam == SIZE_MINIMIZED;
      if (minimised != m_minimised && m_events.visibility) m_events.visibility(!minimised);
      m_minimised = minimised;
      if (minimised) return 0;
      RECT client{};
      GetClientRect(window, &client);
      if (m_events.resized) m_events.resized(client);
      return 0;
    }
    case WM_MOVE:
      if (m_events.moved) m_events.moved();
      return 0;
    // Activated by a click or Alt+Tab, the window is given the keyboard by
    // the system's own handling of WM_ACTIVATE, and hands it on to the
    // page here; minimised, it keeps it until shown again.
    case WM_SETFOCUS:
      if (!m_minimised && !IsIconic(window) && m_events.focused) m_events.focused();
      return 0;
    case WM_QUERYENDSESSION:
      return m_events.session_ending ? (m_events.session_ending(lparam) ? TRUE : FALSE) : TRUE;
    case WM_ENDSESSION:
      if (m_events.session_ended) m_events.session_ended(wparam != FALSE);
      return 0;
    case WM_GETMINMAXINFO: {
      const WindowSizes sizes = fit_window_sizes(work_area_size(window), frame_size(window));
      const SIZE minimum = outer_pixels(window, sizes.minimum);
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {minimum.cx, minimum.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: the system's suggestion keeps
      // the same size in logical pixels.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_TIMER:
      if (m_events.timer) m_events.timer(static_cast<UINT_PTR>(wparam));
      return 0;
    case WM_CLOSE:
      if (m_events.close_requested) {
        m_events.close_requested();
      } else {
        DestroyWindow(window);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace brindlex::windows
