#pragma once
// The keys that belong to the window's frame while the page has the
// keyboard. The engine reports them as accelerator keys and, left alone,
// gives them to the page only (WebView2Feedback #336, #2466, #3840):
// Alt pressed and released alone (not AltGr, which is Ctrl with Alt),
// and F10, enter the menu bar; Alt+Space
// opens the window's system menu; Alt with a letter opens the bar's menu
// with that access key, when there is one (otherwise it stays the
// page's). Each is handed to the frame as the system would, a
// WM_SYSCOMMAND SC_KEYMENU with the key's character (0 for the bar).

#include <windows.h>

#include <functional>
#include <optional>

#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

struct KeyEvent {
  COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
  UINT key = 0;
  // The key was already down: an auto-repeat.
  bool repeat = false;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

inline bool is_key_down(const KeyEvent& event) {
  return event.kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN ||
         event.kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
}

class MenuKeys {
 public:
  using HasMnemonic = std::function<bool(wchar_t letter)>;
  explicit MenuKeys(HasMnemonic has_mnemonic) : m_has_mnemonic(std::move(has_mnemonic)) {}

  // The SC_KEYMENU character this event asks for, if it is the frame's.
  std::optional<LPARAM> frame_key(const KeyEvent& event);
  // The window lost the keyboard: an Alt held then is no Alt alone.
  void reset() { m_alt_alone = false; }

 private:
  HasMnemonic m_has_mnemonic;
  bool m_alt_alone = false;
};

}  // namespace brindlex::windows
