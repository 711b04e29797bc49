#pragma once
// Serving the built-in pages to a WebView2 view on the embedded origin
// brindlex://localhost, which the environment's options register as a
// custom scheme.

#include <expected>
#include <span>

#include "pages/page_lookup.hpp"
#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/engine/embedded_response.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

// While it lives, the view's requests on the embedded origin are answered
// with the pages; destroying it takes the handler and its filter off the
// view, which it keeps alive until then.
class EmbeddedPagesRegistration {
 public:
  EmbeddedPagesRegistration(ComPtr<ICoreWebView2> view, EventRegistrationToken token);
  EmbeddedPagesRegistration(EmbeddedPagesRegistration&& other) noexcept = default;
  EmbeddedPagesRegistration& operator=(EmbeddedPagesRegistration&& other) noexcept;
  ~EmbeddedPagesRegistration();

 private:
  void remove() noexcept;

  ComPtr<ICoreWebView2> view_;
  EventRegistrationToken token_{};
};

// The view's failing HRESULT when it refuses the filter or the handler.
[[nodiscard]] std::expected<EmbeddedPagesRegistration, HRESULT> serve_embedded_pages(
    ICoreWebView2* view, ICoreWebView2Environment* environment, std::span<const EmbeddedFile> pages, PageFilter filter);

}  // namespace brindlex::windows
