#pragma once
// The view's one handler of the keys the engine reports before the page
// (AcceleratorKeyPressed). In order: the frame's own keys (menu_keys.hpp),
// then the window menu's shortcuts, then the zoom keys. A key marked
// handled never reaches the page, by the event's reference page, so only
// those are marked: auto-repeats and the editing keys stay the page's and
// the engine's.

#include <windows.h>

#include <functional>

#include "host/webview2/com/webview2_sdk.hpp"
#include "host/webview2/habits/menu_keys.hpp"
#include "host/webview2/habits/page_zoom.hpp"

namespace brindlex::windows {

struct ViewKeyHooks {
  HWND window;
  // The window menu's shortcut for a key press, run when there is one.
  std::function<bool(UINT virtual_key, bool ctrl, bool shift, bool alt)> shortcut;
  std::function<void(ZoomKey key)> zoom;
  MenuKeys::HasMnemonic has_mnemonic;
  // Whether a key is down as the key message is handled (GetKeyState).
  std::function<bool(int virtual_key)> held;
};

class ViewKeys {
 public:
  explicit ViewKeys(ViewKeyHooks hooks) : m_hooks(std::move(hooks)), m_menu_keys(m_hooks.has_mnemonic) {}
  HRESULT on_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  // The keyboard left the view, or came back to it: an Alt pressed before
  // then is no Alt alone.
  void reset() { m_menu_keys.reset(); }

 private:
  ViewKeyHooks m_hooks;
  MenuKeys m_menu_keys;
};

}  // namespace brindlex::windows
