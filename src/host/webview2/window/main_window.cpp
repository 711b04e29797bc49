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

// What the frame adds around a content area, at the system's metrics.
Size frame_size() {
  RECT area{0, 0, 100, 100};
  AdjustWindowRectEx(&area, window_style, FALSE, 0);
  return {area.right - area.left - 100, area.bottom - area.top - 100};
}

Size work_area_size() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return {area.right - area.left, area.bottom - area.top};
}

}  // namespace

MainWindow::MainWindow(MainWindowEvents events) : m_events(std::move(events)) {
  register_window_class(&MainWindow::procedure);
  const Size frame = frame_size();
  const WindowSizes sizes = fit_window_sizes(work_area_size(), frame);
  const std::wstring title = wide_from_utf8(product_name);
  HWND window = CreateWindowExW(0, window_class_name, title.c_str(), window_style, CW_USEDEFAULT, CW_USEDEFAULT,
                                sizes.initial.width + frame.width, sizes.initial.height + frame.height, nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
  m_window.reset(window);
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
      RECT client{};
      GetClientRect(window, &client);
      if (m_events.resized) m_events.resized(client);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      const Size frame = frame_size();
      const WindowSizes sizes = fit_window_sizes(work_area_size(), frame);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = {sizes.minimum.width + frame.width, sizes.minimum.height + frame.height};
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
