#pragma once
// Keyboard shortcuts as pages write them ("Ctrl+S", "Ctrl+Shift+Z",
// "F11"), checked here so that every menu that shows one agrees on what
// it means.

#include <expected>
#include <string>
#include <string_view>

namespace brindlex::menus {

struct Accelerator {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  // A printable ASCII character in lower case ("s", "1", ","), or the
  // desktop's name of a special key ("F11", "Return", "Page_Up", "plus").
  std::string key;

  bool operator==(const Accelerator&) const = default;
};

// Modifiers and then one key, joined by "+", without regard to case:
// Ctrl (Control, CmdOrCtrl, CommandOrControl), Shift, Alt (Option),
// Super (Meta, Cmd, Command). A printable key needs Ctrl, Alt or Super,
// so that a shortcut never takes plain typing away from the page.
// Fails with "Raccourci clavier invalide : <text>".
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

}  // namespace brindlex::menus
