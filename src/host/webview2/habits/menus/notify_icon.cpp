#include "host/webview2/habits/menus/notify_icon.hpp"

#include <cwchar>

namespace brindlex::windows {

ShellNotify system_shell_notify() {
  return [](DWORD message, NOTIFYICONDATAW* data) { return Shell_NotifyIconW(message, data); };
}

NotifyIcon::NotifyIcon(ShellNotify shell, HWND window, UINT number, UINT callback_message)
    : m_shell(std::move(shell)), m_window(window), m_number(number), m_callback_message(callback_message) {}

NotifyIcon::~NotifyIcon() {
  if (!m_added) return;
  NOTIFYICONDATAW gone{};
  gone.cbSize = sizeof(gone);
  gone.hWnd = m_window;
  gone.uID = m_number;
  m_shell(NIM_DELETE, &gone);
}

NOTIFYICONDATAW NotifyIcon::data(const NotifyIconLook& look) const {
  NOTIFYICONDATAW out{};
  out.cbSize = sizeof(out);
  out.hWnd = m_window;
  out.uID = m_number;
  out.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE;
  out.uCallbackMessage = m_callback_message;
  out.hIcon = look.icon;
  // The shell shows no more than its buffer; a longer text is cut.
  std::wcsncpy(out.szTip, look.tooltip.c_str(), std::size(out.szTip) - 1);
  out.dwState = look.hidden ? NIS_HIDDEN : 0;
  out.dwStateMask = NIS_HIDDEN;
  return out;
}

bool NotifyIcon::show(const NotifyIconLook& look) {
  // Kept even when the shell refuses: a shell that starts later gets it.
  m_look = look;
  NOTIFYICONDATAW shown = data(look);
  const bool done = m_shell(m_added ? NIM_MODIFY : NIM_ADD, &shown) != FALSE;
  m_added = m_added || done;
  return done;
}

bool NotifyIcon::added_again() {
  NOTIFYICONDATAW shown = data(m_look);
  m_added = m_shell(NIM_ADD, &shown) != FALSE;
  return m_added;
}

}  // namespace brindlex::windows
