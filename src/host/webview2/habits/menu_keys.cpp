#include "host/webview2/habits/menu_keys.hpp"

#include <utility>

namespace brindlex::windows {

std::optional<LPARAM> MenuKeys::frame_key(const KeyEvent& event) {
  const bool down = is_key_down(event);
  if (event.key == VK_MENU) {
    // AltGr, on a French keyboard, is Ctrl with Alt: typing "@" or "€"
    // is no Alt alone, nor is AltGr pressed and let go.
    if (down) {
      if (!event.repeat) m_alt_alone = !event.ctrl;
      return std::nullopt;
    }
    if (!std::exchange(m_alt_alone, false) || event.ctrl) return std::nullopt;
    return 0;
  }
  if (!down) return std::nullopt;
  // Any other key with Alt makes it a chord, not Alt alone.
  m_alt_alone = false;
  if (event.repeat || event.ctrl) return std::nullopt;
  if (event.key == VK_F10 && !event.shift && !event.alt) return 0;
  if (!event.alt) return std::nullopt;
  if (event.key == VK_SPACE) return L' ';
  const bool letter = event.key >= 'A' && event.key <= 'Z';
  const bool digit = event.key >= '0' && event.key <= '9';
  if (!letter && !digit) return std::nullopt;
  const auto character = static_cast<wchar_t>(letter ? event.key - 'A' + 'a' : event.key);
  if (!m_has_mnemonic || !m_has_mnemonic(character)) return std::nullopt;
  return character;
}

}  // namespace brindlex::windows
