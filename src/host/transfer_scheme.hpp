#pragma once
// Serves the transfer addresses (brindlex-transfer://localhost/<ticket>):
// the fetch of a large result and the POST of a large argument, each once,
// by a ticket that the call pipeline issued to a frame of the main view.

#include <webkit2/webkit2.h>

#include "bridge/transfer_tickets.hpp"
#include "host/signal_connection.hpp"

namespace brindlex::host {

class TransferScheme {
 public:
  // Registers the scheme on `context`, CORS-enabled (the pages fetching
  // from it are of other origins) and secure (so that https pages may).
  // Must outlive the context's use of the scheme.
  TransferScheme(WebKitWebContext* context, TransferTickets& tickets);
  TransferScheme(const TransferScheme&) = delete;
  TransferScheme& operator=(const TransferScheme&) = delete;
  ~TransferScheme();

  // Requests are served for `view` only; its tickets are forgotten when
  // its page changes or its web process ends.
  void serve_view(WebKitWebView* view);

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  // While tickets wait, forgets the expired ones every second.
  void watch_expiry();

  TransferTickets& m_tickets;
  GMainContext* m_main_context;
  WebKitWebView* m_view = nullptr;
  guint m_expiry_source = 0;
  SignalConnection m_page_changes;
  SignalConnection m_page_ends;
};

}  // namespace brindlex::host
