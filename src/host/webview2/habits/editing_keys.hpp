#pragma once
// The Édition menu's entries, clicked: done by the engine as their key
// would be. `document.execCommand("paste")` does nothing in WebView2
// (WebView2Feedback #1945), and copy and cut from a script need a user
// gesture (#3291); a key event sent through the DevTools protocol's
// Input.dispatchKeyEvent, with the editing command it carries, goes the
// way of a real key press: the page's handlers see Ctrl+C, and the
// engine copies. The protocol is the engine's own and works with its
// DevTools window disabled (that setting hides the window only).

#include <optional>
#include <string>
#include <string_view>

namespace brindlex::windows {

struct EditingKeyEvents {
  std::string down;  // the parameters of the key's press, as JSON
  std::string up;    // and of its release
};

// Nothing for a command that is not one of the menu's.
std::optional<EditingKeyEvents> editing_key_events(std::string_view command);

inline constexpr const wchar_t* dispatch_key_method = L"Input.dispatchKeyEvent";

}  // namespace brindlex::windows
