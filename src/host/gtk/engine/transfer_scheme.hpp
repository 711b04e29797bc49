#pragma once
// The host's end of transfers (see bridge/transfer_tickets.hpp):
//  * serves brindlex-transfer://localhost/<ticket>: the fetch of a large
//    result by a frame, and the pieces of a large argument posted by a
//    page, each by a ticket the call pipeline issued to a frame of the
//    main view;
//  * pushes large results into the top document's bridge world, a piece
//    per turn of the main loop.

#include <webkit2/webkit2.h>

#include <functional>

#include "bridge/result_push.hpp"
#include "bridge/transfer_tickets.hpp"
#include "host/gtk/bridge/page_departure_watch.hpp"

namespace brindlex::host {

class TransferScheme final : public ResultPush {
 public:
  // Registers the scheme on `context`, CORS-enabled (the pages fetching
  // from it are of other origins) and secure (so that https pages may).
  // Must outlive the context's use of the scheme.
  TransferScheme(WebKitWebContext* context, TransferTickets& tickets);
  TransferScheme(const TransferScheme&) = delete;
  TransferScheme& operator=(const TransferScheme&) = delete;
  ~TransferScheme() override;

  // Requests are served for `view` only, and results pushed into it; its
  // tickets are forgotten, and pushes stopped, when its page changes or
  // its web process ends.
  void serve_view(WebKitWebView* view);

  void push(const std::string& address) override;

  // Called when the page went while a save's content was still to come.
  void on_saves_lost(std::function<void()> tell) { m_on_saves_lost = std::move(tell); }

 private:
  struct Push;
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static gboolean push_piece(gpointer push);
  void fail_push(const std::string& address, const std::string& reason);
  void page_gone();
  // While tickets wait, forgets the expired ones every second.
  void watch_expiry();

  TransferTickets& m_tickets;
  GMainContext* m_main_context;
  WebKitWebView* m_view = nullptr;
  unsigned m_page_generation = 0;
  guint m_expiry_source = 0;
  PageDepartureWatch m_page_departures;
  std::function<void()> m_on_saves_lost;
};

}  // namespace brindlex::host
