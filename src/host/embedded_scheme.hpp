#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <span>
#include <string>

#include "bridge/page_lookup.hpp"

namespace brindlex::host {

// Serves the built-in page set under brindlex://localhost. Every request
// is finished, and always with a page: misses end at the loader page.
// `filter`, when given, may rewrite each page's text as it is served.
using PageFilter = std::function<void(std::string& text)>;

void register_embedded_scheme(WebKitWebContext* context, std::span<const EmbeddedFile> pages,
                              PageFilter filter = {});

}  // namespace brindlex::host
