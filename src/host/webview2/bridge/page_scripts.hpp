#pragma once
// Scripts carried inside the Windows program, placed in every document in
// this order before its own: the relay first, so that it hears the
// bridge's first call.

#include <string_view>

namespace brindlex::embedded {

extern const std::string_view webview2_relay_js;
extern const std::string_view bridge_js;
extern const std::string_view link_interceptor_js;
extern const std::string_view dialog_hooks_js;
// Run by the host when the window is asked to close, not placed in pages.
extern const std::string_view beforeunload_probe_js;
extern const std::string_view page_departure_js;

}  // namespace brindlex::embedded
