#pragma once
// Which frame of a web view the user's latest click or key went to. The
// engine's permission and new-window requests do not say which frame
// asks; pages make them only while handling such input, so that frame is
// the one asking.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/access_policy.hpp"
#include "bridge/origin.hpp"

namespace brindlex::host {

// A document as its frame's watch script read it, out of the page's reach.
struct FrameIdentity {
  std::string origin;                  // the document's own
  std::vector<std::string> ancestors;  // the frames above it, nearest first
};

// Starts watching the frames of `view`'s pages.
void watch_input_frames(WebKitWebView* view);

// The frame the user's latest input went to since the top document was
// committed; the top document before any input; nothing when neither has
// said what it is.
std::optional<FrameIdentity> input_frame(WebKitWebView* view);

// That frame's class, judged as the bridge judges its callers: by its own
// origin, every frame above it, and the committed top document.
PageClass input_frame_class(WebKitWebView* view, const std::optional<Origin>& trusted_server);

}  // namespace brindlex::host
