#pragma once
// Answers the permission requests of the pages in a web view at once,
// without a prompt, as the permission policy says for the origin of the
// frame that asks: the one the user's latest click or key went to, since
// pages ask only while handling such input, judged like the bridge's
// callers (a frame is trusted no more than its page).

#include <webkit2/webkit2.h>

#include <optional>

#include "app/origin.hpp"

namespace brindlex::host {

// `trusted_server` must outlive `view`.
void answer_permission_requests(WebKitWebView* view, const std::optional<Origin>& trusted_server);

}  // namespace brindlex::host
