#pragma once
// One icon in the notification area, registered with Shell_NotifyIconW
// while this owner lives: added, changed and deleted again. Explorer
// forgets every icon when it restarts; added_again() registers it anew
// with what it showed.

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

namespace brindlex::windows {

// Shell_NotifyIconW, or what a test puts in its place.
using ShellNotify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;
ShellNotify system_shell_notify();

struct NotifyIconLook {
  HICON icon = nullptr;  // not owned
  std::wstring tooltip;
  bool hidden = false;
};

class NotifyIcon {
 public:
  // Messages about the icon reach `window` as `callback_message`, in the
  // form of NOTIFYICON_VERSION_4: the event in lParam's low word, `number`
  // in its high word, the point in wParam.
  NotifyIcon(ShellNotify shell, HWND window, UINT number, UINT callback_message);
  NotifyIcon(const NotifyIcon&) = delete;
  NotifyIcon& operator=(const NotifyIcon&) = delete;
  ~NotifyIcon();

  // Adds the icon the first time, changes it afterwards.
  bool show(const NotifyIconLook& look);
  bool added_again();
  bool added() const { return m_added; }
  UINT number() const { return m_number; }

 private:
  NOTIFYICONDATAW data(const NotifyIconLook& look) const;
  void use_current_version();

  ShellNotify m_shell;
  HWND m_window;
  UINT m_number;
  UINT m_callback_message;
  NotifyIconLook m_look;
  bool m_added = false;
};

}  // namespace brindlex::windows
