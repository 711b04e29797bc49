#pragma once
// The Windows end of transfers (see bridge/transfer_tickets.hpp): the
// view's requests for brindlex-transfer://localhost/<ticket>, from the
// top document or any frame, answered by the WebResourceRequested
// handler with the tickets the call pipeline issued. The piece that
// completes a large save is answered once the save is done, under a
// deferral of the request. Large results are fetched by the page from
// such an address, never pushed: see bridge/transfer_answers.hpp.

#include <windows.h>

#include <memory>
#include <optional>

#include "bridge/transfer_tickets.hpp"
#include "host/webview2/bridge/transfer_answers.hpp"
#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

// What the engine's request says, read the way the handler reads it;
// nothing when it lacks an address or a method.
std::optional<TransferRequest> read_transfer_request(ICoreWebView2WebResourceRequest* request);

class TransferRequests {
 public:
  // Serves `view`'s transfer requests from `tickets` while it lives; the
  // expiry of waiting tickets is watched on `window`'s timer.
  TransferRequests(ICoreWebView2* view, ICoreWebView2Environment* environment, TransferTickets& tickets, HWND window);
  ~TransferRequests();
  TransferRequests(const TransferRequests&) = delete;
  TransferRequests& operator=(const TransferRequests&) = delete;

  HRESULT start();
  // The window's timer `id` went off.
  void timer(UINT_PTR id);

  static constexpr UINT_PTR expiry_timer_id = 0xB73;

 private:
  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args);
  void send(ICoreWebView2WebResourceRequestedEventArgs* args, const TransferAnswer& answer);

  ComPtr<ICoreWebView2> m_view;
  ComPtr<ICoreWebView2Environment> m_environment;
  TransferTickets& m_tickets;
  HWND m_window;
  EventRegistrationToken m_token{};
  bool m_registered = false;
  // Answers that come after this object has gone are dropped.
  std::shared_ptr<TransferRequests*> m_self = std::make_shared<TransferRequests*>(this);
};

}  // namespace brindlex::windows
