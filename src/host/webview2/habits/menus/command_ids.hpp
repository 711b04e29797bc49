#pragma once
// The numbers Win32 menus carry for entries (WM_COMMAND's id, the choice
// TrackPopupMenuEx answers) and the entry ids they stand for. An entry
// keeps its number while it exists, so a bar rebuilt between a click and
// its message still means the same entry.

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brindlex::windows {

class CommandIds {
 public:
  // Below the system menu's commands (0xF000 and up), above the small
  // numbers dialogs use.
  static constexpr UINT first = 0x1000;
  static constexpr UINT last = 0xEFFF;

  // The entry's number, given on first use; 0 when every number is taken.
  UINT id_for(const std::string& item);
  std::optional<std::string> item_for(UINT id) const;
  // Frees the numbers of entries that `exists` no longer knows.
  void keep_only(const std::function<bool(const std::string& item)>& exists);

 private:
  std::map<std::string, UINT, std::less<>> m_ids;
  std::map<UINT, std::string> m_items;
  UINT m_next = first;
};

}  // namespace brindlex::windows
