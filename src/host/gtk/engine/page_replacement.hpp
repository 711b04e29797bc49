#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace brindlex::host {

// Shows `url` in place of the window's current page, the way
// location.replace() does, so the page left leaves no history entry.
// Without a page to do it (none loaded yet, or its process gone), and for
// the program's own pages in place of another origin's, which may not
// lead to them, the view loads `url` itself.
void replace_page(WebKitWebView* view, const std::string& url);

}  // namespace brindlex::host
