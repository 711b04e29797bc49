/*
 * Turns a request for a transfer address into an answer, or into nothing when the answer will come
 * later through a callback. The path names a ticket, which is redeemed with the request's origin
 * and method before anything else is looked at; it yields either a download, answered at once with
 * its body, or an upload that takes one piece per POST. Refusals are 403 answers with a plain text
 * reason.
 */
#include "host/webview2/bridge/transfer_answers.hpp"

#include <charconv>
#include <utility>
#include <variant>

#include "bridge/wire_format.hpp"

namespace brindlex::windows {
namespace {

constexpr std::string_view text_type = "text/plain; charset=utf-8";

TransferAnswer text_answer(int status, std::string origin, std::string text) {
  return TransferAnswer{status, std::string(text_type), std::move(origin), std::move(text)};
}

// Which piece a POST carries: ?piece=<index>&of=<count>&units=<length of
// the whole text in UTF-16 units>. A POST without them is the whole text;
// a number that is not one gives a count of 0, which the upload refuses.
struct PieceInfo {
  // The defaults describe a whole text sent at once: piece 0 of 1.
  std::size_t index = 0;
  std::size_t count = 1;
  std::size_t units = 0;
};

// The digits must fill the whole view: "12" gives 12, while "12a", "-1", an empty value or one too
// large for size_t give nothing.
std::optional<std::size_t> number(std::string_view digits) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Names may come in any order, unknown ones are skipped, and the last of a repeated name wins.
// "?piece=1&of=3&units=9000" gives index 1, count 3 and units 9000.
PieceInfo piece_info(std::string_view address) {
  PieceInfo info;
  const std::size_t question = address.find('?');
  if (question == std::string_view::npos) return info;
  std::string_view query = address.substr(question + 1);
  query = query.substr(0, query.find('#'));
  bool nonsense = false;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The last pair needs its own case: npos + 1 wraps to 0, which would keep the whole query and
    // never end the loop.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = pair.substr(0, equals);
    const std::optional<std::size_t> value = number(pair.substr(equals + 1));
    if (name != "piece" && name != "of" && name != "units") continue;
    if (!value) {
      nonsense = true;
      continue;
    }
    (name == "piece" ? info.index : name == "of" ? info.count : info.units) = *value;
  }
  // Done after the loop so that a valid "of" cannot undo it: "?piece=x&of=3" still ends with a
  // count of 0.
  if (nonsense) info.count = 0;
  return info;
}

}  // namespace

// Lines are separated by CRLF with none after the last. An empty origin leaves out the header that
// lets a page of another origin read the answer.
std::string transfer_headers(const TransferAnswer& answer) {
  std::string headers = "Content-Type: " + answer.content_type + "\r\nCache-Control: no-store";
  if (!answer.origin.empty()) headers += "\r\nAccess-Control-Allow-Origin: " + answer.origin;
  return headers;
}

// Starts one character before the root's end, so the path keeps the root's last character in
// front. Query and fragment are cut off, so all pieces of one upload give the same path and redeem
// the same ticket.
std::optional<std::string> transfer_path(std::string_view address) {
  if (!address.starts_with(transfer_root)) return std::nullopt;
  std::string_view rest = address.substr(transfer_root.size() - 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  return std::string(rest);
}

// An empty result means that later gives the answer; in the other cases the caller answers with
// what is returned.
std::optional<TransferAnswer> answer_transfer(TransferTickets& tickets, const TransferRequest& request,
                                              LaterAnswer later) {
  const std::optional<std::string> path = transfer_path(request.address);
  if (!path) return text_answer(403, request.origin, TransferTickets::unknown_text);
  auto redeemed = tickets.redeem(*path, request.origin, request.method);
  if (!redeemed) return text_answer(403, request.origin, std::move(redeemed.error()));

  // The body is moved out of the redeemed ticket. A text transfer goes out as plain text with the
  // answer's last field true, any other kind as JSON.
  if (auto* download = std::get_if<TransferTickets::Download>(&*redeemed)) {
    PreparedReply& body = download->body;
    const bool text = body.kind == PreparedReply::Kind::text_transfer;
    return TransferAnswer{200, text ? std::string(text_type) : "application/json", request.origin,
                          std::move(body.text), text};
  }
  auto& upload = std::get<TransferTickets::Upload>(*redeemed).upload;
  const PieceInfo piece = piece_info(request.address);
  // The callback owns copies of what it needs, because the request is only borrowed and may be
  // gone when the reply comes.
  auto added = upload->add_piece(piece.index, piece.count, request.body, piece.units,
                                 [later = std::move(later), origin = request.origin](std::string reply) mutable {
                                   later(text_answer(200, origin, std::move(reply)));
                                 });
  if (!added) return text_answer(403, request.origin, std::move(added.error()));
  // The piece that completes the text is answered with the call's answer,
  // once the work is done; the others at once, with nothing.
  if (*added) return std::nullopt;
  return text_answer(200, request.origin, std::string());
}

}  // namespace brindlex::windows
