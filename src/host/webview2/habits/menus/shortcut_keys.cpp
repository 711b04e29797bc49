#include "host/webview2/habits/menus/shortcut_keys.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace brindlex::windows {
namespace {

constexpr std::array<std::pair<UINT, std::string_view>, 18> named_keys{{
    {VK_RETURN, "Return"}, {VK_ESCAPE, "Escape"}, {VK_TAB, "Tab"},       {VK_SPACE, "space"},
    {VK_BACK, "BackSpace"}, {VK_DELETE, "Delete"}, {VK_INSERT, "Insert"}, {VK_HOME, "Home"},
    {VK_END, "End"},       {VK_PRIOR, "Page_Up"}, {VK_NEXT, "Page_Down"}, {VK_UP, "Up"},
    {VK_DOWN, "Down"},     {VK_LEFT, "Left"},     {VK_RIGHT, "Right"},    {VK_SNAPSHOT, "Print"},
    {VK_APPS, "Menu"},     {VK_PAUSE, "Pause"},
}};

}  // namespace

std::vector<std::string> shortcut_key_names(UINT virtual_key) {
  if (virtual_key >= VK_F1 && virtual_key <= VK_F24) return {"F" + std::to_string(virtual_key - VK_F1 + 1)};
  const auto named = std::ranges::find(named_keys, virtual_key, &std::pair<UINT, std::string_view>::first);
  if (named != named_keys.end()) return {std::string(named->second)};
  if (virtual_key == VK_ADD) return {"plus", "+"};
  if (virtual_key == VK_SUBTRACT) return {"minus", "-"};
  std::vector<std::string> names;
  const auto add = [&names](std::string name) {
    if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
  };
  // Letters, digits and the minus and plus keys by their codes, the same
  // on every layout: on a French keyboard the digit row types "&", "é",
  // ... without Shift, and Ctrl+1 is still Ctrl+1.
  if ((virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z')) {
    add(std::string(1, static_cast<char>(std::tolower(static_cast<int>(virtual_key)))));
  }
  if (virtual_key == VK_OEM_MINUS) {
    add("minus");
    add("-");
  }
  if (virtual_key == VK_OEM_PLUS) {
    add("plus");
    add("=");
  }
  // Then the character the key types without Shift, on the user's layout.
  const UINT typed = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_CHAR) & 0x7FFF;
  if (typed > ' ' && typed < 0x7F) {
    const auto character = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    // A letter key types its letter (or another, on AZERTY's A/Q and
    // Z/W): the code's letter already names it.
    if (!(virtual_key >= 'A' && virtual_key <= 'Z')) add(std::string(1, character));
    if (character == '-') add("minus");
    // "plus" is the key that gives "+", with or without Shift.
    if (character == '+' || character == '=') add("plus");
  }
  return names;
}

bool is_pressed(const menus::Accelerator& written, UINT virtual_key, bool ctrl, bool shift, bool alt) {
  if (written.super || written.ctrl != ctrl || written.shift != shift || written.alt != alt) return false;
  const std::vector<std::string> names = shortcut_key_names(virtual_key);
  return std::ranges::find(names, written.key) != names.end();
}

}  // namespace brindlex::windows
