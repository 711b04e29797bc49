/*
 * Builds the press and release of a Ctrl shortcut as JSON for the DevTools protocol. The menu's
 * command is looked up in a fixed table, and both events start from the same description of the
 * key, so they cannot disagree on it. An unknown command gives nothing.
 */
#include "host/webview2/habits/editing_keys.hpp"

#include <array>

#include <nlohmann/json.hpp>

namespace brindlex::windows {
namespace {

struct EditingKey {
  std::string_view command;  // as the menu names it
  char letter;               // with Ctrl
  std::string_view editing;  // the engine's editing command
};

constexpr std::array<EditingKey, 6> editing_keys{{
    {"undo", 'z', "undo"},
    {"redo", 'y', "redo"},
    {"cut", 'x', "cut"},
    {"copy", 'c', "copy"},
    {"paste", 'v', "paste"},
    {"selectAll", 'a', "selectAll"},
}};

// The protocol's modifier bit for Ctrl.
constexpr int ctrl_modifier = 2;

}  // namespace

std::optional<EditingKeyEvents> editing_key_events(std::string_view command) {
  for (const EditingKey& key : editing_keys) {
    if (key.command != command) continue;
    // Windows' virtual-key code of a letter is its capital in ASCII: for copy, 'c' is 99, and 99 -
    // 97 + 65 = 67, which is 'C'. The same number also gives the name "KeyC".
    const int code = key.letter - 'a' + 'A';
    nlohmann::json event{{"modifiers", ctrl_modifier},
                         {"key", std::string(1, key.letter)},
                         {"code", std::string("Key") + static_cast<char>(code)},
                         {"windowsVirtualKeyCode", code},
                         {"nativeVirtualKeyCode", code}};
    nlohmann::json down = event;
    down["type"] = "rawKeyDown";
    // Only the press carries the editing command, so the edit is asked for once per click.
    down["commands"] = nlohmann::json::array({std::string(key.editing)});
    nlohmann::json up = std::move(event);
    up["type"] = "keyUp";
    return EditingKeyEvents{down.dump(), up.dump()};
  }
  return std::nullopt;
}

}  // namespace brindlex::windows
