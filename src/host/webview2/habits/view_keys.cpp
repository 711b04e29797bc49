#include "host/webview2/habits/view_keys.hpp"

namespace brindlex::windows {

HRESULT ViewKeys::on_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  if (args == nullptr) return S_OK;
  KeyEvent event;
  COREWEBVIEW2_PHYSICAL_KEY_STATUS physical{};
  if (FAILED(args->get_KeyEventKind(&event.kind)) || FAILED(args->get_VirtualKey(&event.key))) return S_OK;
  if (SUCCEEDED(args->get_PhysicalKeyStatus(&physical))) event.repeat = physical.WasKeyDown != FALSE;
  const auto held = [this](int key) { return m_hooks.held && m_hooks.held(key); };
  event.ctrl = held(VK_CONTROL);
  event.shift = held(VK_SHIFT);
  event.alt = held(VK_MENU);
  if (const auto frame_key = m_menu_keys.frame_key(event)) {
    // A key marked handled never reaches the page: Alt's release stays
    // the page's, which had its press, or the page would hold Alt down.
    if (is_key_down(event)) args->put_Handled(TRUE);
    // Posted: the menu's loop runs after this handler has returned.
    PostMessageW(m_hooks.window, WM_SYSCOMMAND, SC_KEYMENU, *frame_key);
    return S_OK;
  }
  if (!is_key_down(event) || event.repeat) return S_OK;
  if (m_hooks.shortcut && m_hooks.shortcut(event.key, event.ctrl, event.shift, event.alt)) {
    args->put_Handled(TRUE);
    return S_OK;
  }
  if (const auto zoom = zoom_key_of(event.key, event.ctrl, event.alt)) {
    args->put_Handled(TRUE);
    if (m_hooks.zoom) m_hooks.zoom(*zoom);
  }
  return S_OK;
}

}  // namespace brindlex::windows
