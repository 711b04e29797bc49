#pragma once
// Answers the permission requests of the pages in a web view at once,
// without a prompt, as the permission policy says for the document that
// asks: the one the request stands on (see input_frames.hpp). The engine
// keeps a notification grant for the origin of the document that really
// asked, never for another.

#include <webkit2/webkit2.h>

namespace brindlex::host {

// `view`'s input frames must be watched.
void answer_permission_requests(WebKitWebView* view);

}  // namespace brindlex::host
