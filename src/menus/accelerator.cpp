/*
 * Turns a written shortcut into modifier flags and one key name. parse_accelerator cuts the text
 * at each "+", gives the pieces before the last one to set_modifier and the remainder to set_key.
 * The key comes last because whether it is acceptable depends on the modifiers already set. A
 * piece that is refused makes the whole text invalid.
 */
#include "menus/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace brindlex::menus {
namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7f can be as plain char.
std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Written name (lower case) → the desktop's key name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> named_keys{{
    {"enter", "Return"},     {"return", "Return"},       {"escape", "Escape"},   {"esc", "Escape"},
    {"tab", "Tab"},          {"space", "space"},         {"backspace", "BackSpace"}, {"delete", "Delete"},
    {"insert", "Insert"},    {"home", "Home"},           {"end", "End"},         {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"}, {"up", "Up"},             {"down", "Down"},       {"left", "Left"},
    {"right", "Right"},      {"plus", "plus"},           {"minus", "minus"},     {"print", "Print"},
    {"menu", "Menu"},        {"pause", "Pause"},
}};

// "F1" to "F24".
bool is_function_key(std::string_view name) {
  // At most two digits can follow the letter, so the std::stoi below cannot overflow.
  if (name.size() < 2 || name.size() > 3 || (name[0] != 'f' && name[0] != 'F')) return false;
  if (!std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
  const int number = std::stoi(std::string(name.substr(1)));
  // The leading zero is refused, so "F5" is a function key but "F05" is not.
  return name[1] != '0' && number >= 1 && number <= 24;
}

// Sets one flag and returns false for an unknown name or a repeated modifier. Synonyms share a
// flag, so "Ctrl+Control+S" is refused as a repetition.
bool set_modifier(Accelerator& accelerator, std::string_view written) {
  const std::string name = lower(written);
  bool* flag = nullptr;
  if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "commandorcontrol" ||
      name == "cmdorcontrol") {
    flag = &accelerator.ctrl;
  } else if (name == "shift") {
    flag = &accelerator.shift;
  } else if (name == "alt" || name == "option") {
    flag = &accelerator.alt;
  } else if (name == "super" || name == "meta" || name == "cmd" || name == "command") {
    flag = &accelerator.super;
  }
  if (flag == nullptr || *flag) return false;  // unknown, or given twice
  *flag = true;
  return true;
}

// Needs the modifiers set beforehand. It may write the key and still return false, so the
// accelerator is usable only after true.
bool set_key(Accelerator& accelerator, std::string_view written) {
  if (written.size() == 1) {
    const auto c = static_cast<unsigned char>(written[0]);
    // Refuses control characters, the space and bytes outside ASCII; the space is written "Space".
    // An accented letter takes several bytes in UTF-8, so it skips this branch and fails in the
    // name table.
    if (c <= ' ' || c >= 0x7f) return false;
    accelerator.key = std::string(1, static_cast<char>(std::tolower(c)));
    // Shift alone does not count, since it still types text: "Shift+S" is refused, "Ctrl+S" is
    // accepted.
    return accelerator.ctrl || accelerator.alt || accelerator.super;
  }
  if (is_function_key(written)) {
    accelerator.key = "F" + std::string(written.substr(1));
    return true;
  }
  const std::string name = lower(written);
  const auto found = std::ranges::find(named_keys, std::string_view(name), &std::pair<std::string_view, std::string_view>::first);
  if (found == named_keys.end()) return false;
  accelerator.key = std::string(found->second);
  // Space, plus and minus type text like any printable key.
  const bool printable = accelerator.key == "space" || accelerator.key == "plus" || accelerator.key == "minus";
  return !printable || accelerator.ctrl || accelerator.alt || accelerator.super;
}

}  // namespace

std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  // Quotes the full text as received, not the piece that failed.
  const auto invalid = [&] { return std::unexpected("Raccourci clavier invalide : " + std::string(text)); };
  Accelerator accelerator;
  std::string_view rest = text;
  // Everything before the last "+" is a modifier; a lone "+" key is
  // written "Plus".
  for (auto plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
    // "Ctrl++" fails here: after "Ctrl" the remainder is "+", whose part before the sign is empty
    // and so no known modifier.
    if (!set_modifier(accelerator, rest.substr(0, plus))) return invalid();
    rest.remove_prefix(plus + 1);
  }
  // A trailing "+", as in "Ctrl+", leaves an empty key, which set_key refuses.
  if (!set_key(accelerator, rest)) return invalid();
  return accelerator;
}

}  // namespace brindlex::menus
