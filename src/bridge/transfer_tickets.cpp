/*
 * Maps random tickets to waiting results and uploads, and hands out addresses that end in the
 * ticket. Both issue calls go through issue(), which records the origin and the expiry; redeem()
 * then checks expiry, origin and method in that order before it gives anything away. No timer runs
 * here: an expired ticket goes when can_hold(), drop_expired() or a request for that very ticket
 * comes across it. issue_download() checks no limit itself, so can_hold() has to be asked before
 * it.
 */
#include "bridge/transfer_tickets.hpp"

#include <algorithm>
#include <array>

#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"

namespace brindlex {

TransferTickets::TransferTickets() : TransferTickets(std::chrono::steady_clock::now, fill_random_bytes) {}

TransferTickets::TransferTickets(Clock clock, RandomSource random)
    : m_clock(std::move(clock)), m_random(std::move(random)) {}

// Uploads still waiting must not wait for a store that is gone.
TransferTickets::~TransferTickets() { drop_all(); }

std::string TransferTickets::issue(std::string_view origin, Redeemed what) {
  std::array<std::byte, ticket_bytes> bytes{};
  std::string ticket;
  do {
    m_random(bytes);
    ticket = hex_text(bytes);
  } while (m_tickets.contains(ticket));
  // Read before the emplace, which fills the store; the callback comes after it and so finds the
  // ticket already waiting.
  const bool first = m_tickets.empty();
  m_tickets.emplace(ticket, Ticket{parse_origin(origin), m_clock() + lifetime, std::move(what)});
  if (first && m_on_first_ticket) m_on_first_ticket();
  return std::string(transfer_root) + ticket;
}

bool TransferTickets::can_hold(std::size_t bytes) {
  drop_expired();
  std::size_t held = 0;
  for (const auto& [ticket, entry] : m_tickets) {
    if (const auto* download = std::get_if<Download>(&entry.what)) held += download->body.text.size();
  }
  // The first test keeps held_limit - bytes from wrapping. With 700 MiB held, 324 MiB more just
  // fits and 325 MiB is refused. Uploads do not count.
  return bytes <= held_limit && held <= held_limit - bytes;
}

std::string TransferTickets::issue_download(std::string_view origin, PreparedReply body) {
  return issue(origin, Download{std::move(body)});
}

std::vector<std::string_view> transfer_pieces(std::string_view text, std::size_t size) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    // With size 2, "aéb" (61 C3 A9 62) would be cut before A9, so the cut goes back to 1: the
    // pieces are "a", "é" and "b". They are views, so the text must outlive them.
    std::size_t cut = std::min(size, text.size());
    // Never inside a character: back to the start of the one cut through.
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // A character longer than `size` would leave an empty piece and an endless loop, so it is cut
    // through.
    if (cut == 0) cut = std::min(size, text.size());
    pieces.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  return pieces;
}

bool TransferTickets::uploads_arriving() const {
  const auto now = m_clock();
  return std::ranges::any_of(m_tickets, [now](const auto& entry) {
    const Ticket& ticket = entry.second;
    const auto* upload = std::get_if<Upload>(&ticket.what);
    if (upload == nullptr || now >= ticket.expires || upload->upload->complete()) return false;
    // expires - lifetime is the moment of issue: for one second after it an upload counts even
    // with no piece come.
    return upload->upload->arriving() || now < ticket.expires - lifetime + first_piece_grace;
  });
}

std::string TransferTickets::issue_upload(std::string_view origin, std::shared_ptr<ArgumentUpload> upload) {
  return issue(origin, Upload{std::move(upload)});
}

std::expected<TransferTickets::Redeemed, std::string> TransferTickets::redeem(std::string_view path,
                                                                              std::string_view request_origin,
                                                                              std::string_view method) {
  if (path.starts_with('/')) path.remove_prefix(1);
  const auto found = m_tickets.find(path);
  if (found == m_tickets.end()) return std::unexpected(unknown_text);
  Ticket& ticket = found->second;
  if (m_clock() >= ticket.expires) {
    abandon(ticket, expired_text);
    m_tickets.erase(found);
    return std::unexpected(expired_text);
  }
  // An Origin header is sent with every cross-origin fetch and cannot be
  // set by page script; a request without one (a navigation, an image)
  // is nobody's.
  const auto origin = parse_origin(request_origin);
  if (!origin || !ticket.origin || *origin != *ticket.origin) return std::unexpected(other_origin_text);
  const bool download = std::holds_alternative<Download>(ticket.what);
  if (method != (download ? "GET" : "POST")) return std::unexpected(wrong_method_text);

  if (download) {
    // Moved out before the erase, which destroys what `ticket` refers to.
    Redeemed what = std::move(ticket.what);
    m_tickets.erase(found);
    return what;
  }
  // An upload comes in pieces, each posted with the ticket; it is used up
  // once the text is whole.
  auto upload = std::get<Upload>(ticket.what).upload;
  if (upload->complete()) {
    m_tickets.erase(found);
    return std::unexpected(unknown_text);
  }
  return Upload{std::move(upload)};
}

void TransferTickets::abandon(const Ticket& ticket, const char* reason) {
  if (const auto* upload = std::get_if<Upload>(&ticket.what)) upload->upload->abandon(reason);
}

void TransferTickets::drop_expired() {
  const auto now = m_clock();
  std::erase_if(m_tickets, [&](auto& entry) {
    if (now < entry.second.expires) return false;
    abandon(entry.second, expired_text);
    return true;
  });
}

std::size_t TransferTickets::drop_all() {
  std::size_t lost = 0;
  for (auto& entry : m_tickets) {
    // Asked before abandon(), so that the count reflects what the page left behind.
    if (const auto* upload = std::get_if<Upload>(&entry.second.what); upload && !upload->upload->complete()) ++lost;
    abandon(entry.second, page_left_text);
  }
  m_tickets.clear();
  return lost;
}

}  // namespace brindlex
