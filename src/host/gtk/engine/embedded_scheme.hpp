#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "pages/page_lookup.hpp"

namespace brindlex::host {

// Serves the built-in page set under brindlex://localhost. Every request
// is finished, and always with a page: misses end at the loader page.
// `filter`, when given, may rewrite each page's text as it is served,
// knowing the address it is served for.
using PageFilter = std::function<void(std::string_view address, std::string& text)>;

void register_embedded_scheme(WebKitWebContext* context, std::span<const EmbeddedFile> pages,
                              PageFilter filter = {});

}  // namespace brindlex::host
