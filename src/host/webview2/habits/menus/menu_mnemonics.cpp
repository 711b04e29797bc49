#include "host/webview2/habits/menus/menu_mnemonics.hpp"

#include <cwctype>
#include <string>

namespace brindlex::windows {

bool has_mnemonic(HMENU bar, wchar_t letter) {
  if (bar == nullptr) return false;
  const int count = GetMenuItemCount(bar);
  for (int at = 0; at < count; ++at) {
    const int length = GetMenuStringW(bar, static_cast<UINT>(at), nullptr, 0, MF_BYPOSITION);
    if (length <= 0) continue;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetMenuStringW(bar, static_cast<UINT>(at), text.data(), length + 1, MF_BYPOSITION);
    text.resize(static_cast<std::size_t>(length));
    for (std::size_t index = 0; index + 1 < text.size(); ++index) {
      if (text[index] != L'&') continue;
      // "&&" is a written "&", not an access key.
      if (text[index + 1] == L'&') {
        ++index;
        continue;
      }
      if (std::towlower(text[index + 1]) == std::towlower(letter)) return true;
      break;
    }
  }
  return false;
}

}  // namespace brindlex::windows
