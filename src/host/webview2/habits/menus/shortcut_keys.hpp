#pragma once
// A key press as the menus' shortcuts are written: the keys WebView2
// reports by virtual-key code, read as the names a page writes them with
// ("s", "F11", "Return", "minus"). The web view has the keyboard, so the
// window's menu bar never sees the keys itself: the host matches them.

#include <windows.h>

#include <string>
#include <vector>

#include "menus/accelerator.hpp"

namespace brindlex::windows {

// Every way a shortcut may name the key `virtual_key`, on the current
// keyboard layout; none for a key no shortcut names (a modifier alone).
std::vector<std::string> shortcut_key_names(UINT virtual_key);

// Whether the key is down as the current key message is handled.
inline bool is_key_held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

// Whether `written` is this key press.
bool is_pressed(const menus::Accelerator& written, UINT virtual_key, bool ctrl, bool shift, bool alt);

}  // namespace brindlex::windows
