#pragma once
// Which frame of a web view the user's latest click or key went to. The
// engine's permission and new-window requests do not say which frame
// asks; pages make them only while handling such input, so that frame is
// the one asking.

#include <webkit2/webkit2.h>

#include <optional>

#include "bridge/access_policy.hpp"
#include "bridge/origin.hpp"

namespace brindlex::host {

// Starts watching the frames of `view`'s pages.
void watch_input_frames(WebKitWebView* view);

// The class of the frame the user's latest input went to since the page
// was loaded, judged as the bridge judges its callers (a frame is trusted
// no more than its page); the top page's before any input.
PageClass input_frame_class(WebKitWebView* view, const std::optional<Origin>& trusted_server);

}  // namespace brindlex::host
