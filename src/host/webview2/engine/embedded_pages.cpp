/*
 * Answers a view's requests on the embedded origin from the built-in pages. serve_embedded_pages
 * puts a request filter and a handler on the view and returns a registration that owns both. A
 * matching request then goes through answer, which looks the page up, wraps its text in a stream
 * and sets the response on the event's arguments. Destroying or overwriting the registration takes
 * both off again.
 */
#include "host/webview2/engine/embedded_pages.hpp"

#include <shlwapi.h>

#include <optional>
#include <string>
#include <utility>

#include "base/wide_text.hpp"
#include "host/webview2/com/com_callback.hpp"
#include "host/webview2/engine/request_filter.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

// The filter is added and removed by this same text, so the two calls must not drift apart; the
// star covers every path on the host.
constexpr const wchar_t* embedded_requests = L"brindlex://localhost/*";

HRESULT answer(ICoreWebView2Environment* environment, std::span<const EmbeddedFile> pages, const PageFilter& filter,
               ICoreWebView2WebResourceRequestedEventArgs* arguments) {
  if (arguments == nullptr) return E_POINTER;
  HRESULT result = S_OK;
  const auto request = com_take<ICoreWebView2WebResourceRequest>([&](auto** out) { return result = arguments->get_Request(out); });
  if (request == nullptr) return FAILED(result) ? result : E_POINTER;

  LPWSTR raw_uri = nullptr;
  result = request->get_Uri(&raw_uri);
  // Takes hold of the string before the result is checked, so that the early returns below release
  // it too.
  const TaskText uri(raw_uri);
  if (FAILED(result)) return result;
  if (uri == nullptr) return E_POINTER;

  const std::optional<EmbeddedResponse> page = embedded_response_for(pages, utf8_from_wide(uri.get()), filter);
  if (!page) return S_OK;  // the engine goes on without the program

  // SHCreateMemStream copies the bytes, so the stream may outlive page, which is gone when this
  // call returns.
  const ComPtr<IStream> content(SHCreateMemStream(reinterpret_cast<const BYTE*>(page->body.data()),
                                                  static_cast<UINT>(page->body.size())));
  if (content == nullptr) return E_OUTOFMEMORY;
  const std::wstring headers = L"Content-Type: " + wide_from_utf8(page->content_type);
  const auto response = com_take<ICoreWebView2WebResourceResponse>([&](auto** out) {
    return result = environment->CreateWebResourceResponse(content.get(), page->status, L"OK", headers.c_str(), out);
  });
  if (response == nullptr) return FAILED(result) ? result : E_POINTER;
  return arguments->put_Response(response.get());
}

}  // namespace

EmbeddedPagesRegistration::EmbeddedPagesRegistration(ComPtr<ICoreWebView2> view, EventRegistrationToken token)
    : view_(std::move(view)), token_(token) {}

EmbeddedPagesRegistration& EmbeddedPagesRegistration::operator=(EmbeddedPagesRegistration&& other) noexcept {
  if (this != &other) {
    // The old handler must come off first: once token_ is overwritten, nothing could remove it.
    remove();
    view_ = std::move(other.view_);
    token_ = other.token_;
  }
  return *this;
}

EmbeddedPagesRegistration::~EmbeddedPagesRegistration() { remove(); }

void EmbeddedPagesRegistration::remove() noexcept {
  // A null view_ means there is nothing left to take off, which makes a repeated call harmless.
  if (view_ == nullptr) return;
  view_->remove_WebResourceRequested(token_);
  remove_request_filter(view_.get(), embedded_requests);
  view_.reset();
}

std::expected<EmbeddedPagesRegistration, HRESULT> serve_embedded_pages(ICoreWebView2* view,
                                                                       ICoreWebView2Environment* environment,
                                                                       std::span<const EmbeddedFile> pages,
                                                                       PageFilter filter) {
  if (view == nullptr || environment == nullptr) return std::unexpected(E_POINTER);
  // The handler holds its own reference to the environment, but pages is only a span: the files it
  // points at must outlive the handler.
  auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      [environment = com_share(environment), pages, filter = std::move(filter)](
          ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* arguments) -> HRESULT {
        return answer(environment.get(), pages, filter, arguments);
      });

  HRESULT result = add_request_filter(view, embedded_requests);
  if (FAILED(result)) return std::unexpected(result);
  EventRegistrationToken token{};
  result = view->add_WebResourceRequested(handler.get(), &token);
  // No registration exists yet to undo the filter, so it is taken off here.
  if (FAILED(result)) {
    remove_request_filter(view, embedded_requests);
    return std::unexpected(result);
  }
  return EmbeddedPagesRegistration(com_share(view), token);
}

}  // namespace brindlex::windows
