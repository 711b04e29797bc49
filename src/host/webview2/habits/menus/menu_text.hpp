#pragma once
// An entry's text as a Win32 menu shows it: the page's "_" access key as
// "&", its "__" as a plain "_", a literal "&" doubled, and the shortcut
// after a tab, which Windows draws right-aligned.

#include <string>
#include <string_view>

#include "menus/accelerator.hpp"
#include "menus/menu_model.hpp"

namespace brindlex::windows {

std::wstring access_key_text(std::string_view text);
// "Ctrl+Maj+S", as Windows' French menus write shortcuts.
std::wstring shortcut_text(const menus::Accelerator& shortcut);
std::wstring entry_text(const menus::MenuItem& item);

}  // namespace brindlex::windows
