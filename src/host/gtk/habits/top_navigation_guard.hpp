#pragma once
// Keeps a frame of another origin (or an opaque one) from replacing the
// application's page without a click of its own (see
// shell/top_navigation_policy.hpp). The engine's navigation requests do
// not say which frame they are for, nor which document made them: the
// Referer names the document, and the response of the top frame's page is
// told apart, which is where a refused navigation is stopped, before its
// page replaces anything.

#include <webkit2/webkit2.h>

#include <optional>

#include "bridge/origin.hpp"

namespace brindlex::host {

// `view`'s input frames must be watched; `trusted_server` must outlive it.
void guard_top_navigations(WebKitWebView* view, const std::optional<Origin>& trusted_server);

}  // namespace brindlex::host
