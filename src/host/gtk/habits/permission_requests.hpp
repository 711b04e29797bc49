#pragma once
// Answers the permission requests of the pages in a web view at once,
// without a prompt, as the permission policy says for the frame that asks
// (see input_frames.hpp).

#include <webkit2/webkit2.h>

#include <optional>

#include "bridge/origin.hpp"

namespace brindlex::host {

// `trusted_server` must outlive `view`, whose input frames are watched.
void answer_permission_requests(WebKitWebView* view, const std::optional<Origin>& trusted_server);

}  // namespace brindlex::host
