#pragma once
// What becomes of a page's request for a new window, judged as on Linux
// (shell/popup_policy) by the frame that asked, as the engine describes
// it: its document's address and the frames above it.
//   - a window of the program's kind (a sign-in page): WebView2's own
//     pop-up window, which shares the session and keeps window.opener; it
//     has no bridge, so nothing in it reaches the user's files;
//   - mailto: and tel: go to the system's handler;
//   - anything else does not open.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/origin.hpp"
#include "shell/popup_policy.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

// The origins of the frame that asked and of those above it, nearest
// first; nothing when the engine does not say.
struct OpenerReading {
  std::string origin;
  std::vector<std::string> ancestors;
};
std::optional<OpenerReading> read_opener(ICoreWebView2FrameInfo* frame);

// Who asked, as the policy classes callers; an unknown opener is nobody's.
PageClass opener_class(const std::optional<OpenerReading>& opener, const std::optional<Origin>& committed_top,
                       const std::optional<Origin>& trusted);

// Handles one request: answers the engine, and hands mailto: and tel:
// to `launch`, which opens them on a later turn of the loop.
HRESULT handle_new_window(ICoreWebView2NewWindowRequestedEventArgs* args, const std::optional<Origin>& committed_top,
                          const std::optional<Origin>& trusted, const std::function<void(std::string)>& launch);

}  // namespace brindlex::windows
