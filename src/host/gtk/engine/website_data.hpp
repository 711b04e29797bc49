#pragma once

#include <webkit2/webkit2.h>

#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {

// A browsing context whose cookies and page storage persist between runs
// in per-user folders named after the application identifier.
GObjectPtr<WebKitWebContext> create_persistent_web_context();

}  // namespace brindlex::host
