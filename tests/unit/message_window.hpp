#pragma once
// A hidden message-only window for tests whose code needs a window's
// procedure: this Wine runs without a display, where top-level windows
// cannot be made. What it receives goes to `handle`, else to the default.

#include <windows.h>

#include <functional>
#include <optional>

namespace brindlex::testing {

class MessageWindow {
 public:
  using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wparam, LPARAM lparam)>;

  MessageWindow() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &MessageWindow::procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    // Registered once per process; a second registration fails harmlessly.
    RegisterClassExW(&window_class);
    m_window = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), this);
  }
  ~MessageWindow() {
    if (m_window != nullptr) DestroyWindow(m_window);
  }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND handle() const { return m_window; }
  Handler handle_messages;

 private:
  static constexpr const wchar_t* class_name = L"BrindlexTestMessageWindow";

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->handle_messages) {
      if (const auto answered = self->handle_messages(message, wparam, lparam)) return *answered;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND m_window = nullptr;
};

}  // namespace brindlex::testing
