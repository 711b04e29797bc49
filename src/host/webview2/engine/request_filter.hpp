#pragma once
// Which requests of a view raise WebResourceRequested. The older filter
// call covers the top document and its same-origin frames only; the one
// with request source kinds covers every frame (WebView2Announcements
// #102, WebView2Feedback #2341), and is used where the runtime has it.

#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

HRESULT add_request_filter(ICoreWebView2* view, const wchar_t* uri);
void remove_request_filter(ICoreWebView2* view, const wchar_t* uri);

}  // namespace brindlex::windows
