#pragma once
// What a request for a transfer address gets on Windows, before any engine
// type is involved: the same tickets, refusals and CORS answers as the
// Linux window's transfer scheme (host/gtk/engine/transfer_scheme.cpp).
// The engine's glue reads the request into a TransferRequest and sends
// the answer back (engine/transfer_requests.cpp).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/transfer_tickets.hpp"

namespace brindlex::windows {

struct TransferRequest {
  std::string address;  // the whole request address, query included
  std::string method;
  // The Origin header as the engine wrote it; the page cannot set it.
  // Empty when there is none.
  std::string origin;
  std::string body;
};

struct TransferAnswer {
  int status = 200;
  std::string content_type;
  // Said to the asking origin only, refusals included, so that its page
  // reads why; nothing is cached.
  std::string origin;
  std::string body;
  // A text result goes out with one byte-order mark in front of `body`:
  // `fetch(...).text()` drops one, as UTF-8 decoding does, and a file's
  // own stays.
  bool byte_order_mark = false;
};

// The response headers of `answer`, as the engine takes them: one line
// each, separated by CR LF.
std::string transfer_headers(const TransferAnswer& answer);

// `path` is the address's path ("/<ticket>"), nothing when the address is
// not a transfer address at all.
std::optional<std::string> transfer_path(std::string_view address);

// The answer to `request`. The piece that completes an upload is answered
// only once the call is done: nothing comes back now, and `later` gets
// the answer then (on the window's thread).
using LaterAnswer = std::move_only_function<void(TransferAnswer answer)>;
std::optional<TransferAnswer> answer_transfer(TransferTickets& tickets, const TransferRequest& request,
                                              LaterAnswer later);

}  // namespace brindlex::windows
