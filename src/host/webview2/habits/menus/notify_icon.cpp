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
  // The tooltip is the shell's own (NIF_SHOWTIP): with version 4 it shows
  // only when asked for.
  out.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE | NIF_SHOWTIP;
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
  const bool adding = !m_added;
  const bool done = m_shell(adding ? NIM_ADD : NIM_MODIFY, &shown) != FALSE;
  m_added = m_added || done;
  if (adding && done) use_current_version();
  return done;
}

bool NotifyIcon::added_again() {
  NOTIFYICONDATAW shown = data(m_look);
  m_added = m_shell(NIM_ADD, &shown) != FALSE;
  if (m_added) use_current_version();
  return m_added;
}

// Without it the shell keeps the behaviour of Windows 2000: clicks come
// without the point they were made at, keyboard use of the icon comes as
// no message at all, and the tooltip is the old one.
void NotifyIcon::use_current_version() {
  NOTIFYICONDATAW version{};
  version.cbSize = sizeof(version);
  version.hWnd = m_window;
  version.uID = m_number;
  version.uVersion = NOTIFYICON_VERSION_4;
  m_shell(NIM_SETVERSION, &version);
}

}  // namespace brindlex::windows
