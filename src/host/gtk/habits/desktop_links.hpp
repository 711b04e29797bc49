#pragma once
// A window asked to go to a mail or telephone address (a plain link,
// `location.href = "mailto:…"`) hands it to the desktop's handler, as the
// link hand-off does and under the same rule, and keeps its document; an
// address of a scheme the engine cannot show is not followed at all. The
// program's own pages, leading on to the server's address, are the
// exception: what they cannot reach gets the failure page.

#include <webkit2/webkit2.h>

#include "host/gtk/habits/popup_windows.hpp"

namespace brindlex::host {

// `services` must outlive `view`.
void keep_desktop_links_out(WebKitWebView* view, PopupServices& services);

}  // namespace brindlex::host
