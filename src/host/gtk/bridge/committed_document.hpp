#pragma once
// The document a web view has committed as its top. Calls and requests are
// judged against it, never against webkit_web_view_get_uri, which names
// the address being loaded as soon as a load starts, while the document
// that was there can still call.

#include <webkit2/webkit2.h>

#include <optional>

#include "bridge/origin.hpp"

namespace brindlex::host {

// Starts following `view`'s committed documents; call before its first load.
void track_committed_document(WebKitWebView* view);

// The origin of the top document, as the engine read its address when it
// was committed; nothing before the first commit, or once the page's
// process has ended.
std::optional<Origin> committed_top_origin(WebKitWebView* view);

}  // namespace brindlex::host
