#pragma once

#include <webkit2/webkit2.h>

#include <span>

#include "bridge/page_lookup.hpp"

namespace brindlex::host {

// Serves the built-in page set under brindlex://localhost. Every request
// is finished, and always with a page: misses end at the loader page.
void register_embedded_scheme(WebKitWebContext* context, std::span<const EmbeddedFile> pages);

}  // namespace brindlex::host
