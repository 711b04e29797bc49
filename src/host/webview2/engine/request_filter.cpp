/*
 * Adds and removes the address filter that decides which requests of a view raise
 * WebResourceRequested. Both functions pick their call the same way, by whether the view offers
 * ICoreWebView2_22. A removal has to repeat the address, context and source kinds of the matching
 * add, so the two must change together.
 */
#include "host/webview2/engine/request_filter.hpp"

#include "host/webview2/com/interface_id.hpp"

namespace brindlex::windows {

HRESULT add_request_filter(ICoreWebView2* view, const wchar_t* uri) {
  if (const auto every_frame = com_query<ICoreWebView2_22>(view)) {
    return every_frame->AddWebResourceRequestedFilterWithRequestSourceKinds(
        uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
  }
  return view->AddWebResourceRequestedFilter(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

void remove_request_filter(ICoreWebView2* view, const wchar_t* uri) {
  if (const auto every_frame = com_query<ICoreWebView2_22>(view)) {
    every_frame->RemoveWebResourceRequestedFilterWithRequestSourceKinds(
        uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    return;
  }
  view->RemoveWebResourceRequestedFilter(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

}  // namespace brindlex::windows
