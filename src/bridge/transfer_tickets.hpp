#pragma once
// Single-use tickets for what travels outside the message path: a large
// result that the calling page fetches, or a large argument that it posts.
// A ticket is issued only for a call the access policy let through, and
// only the calling frame receives it; it names that frame's origin, works
// once, for a request from that origin only, and expires.
//
// The transfer address is brindlex-transfer://localhost/<ticket>: a scheme
// of its own, so that what it needs (CORS and a secure context for pages
// on https) is granted to nothing else.
//
// Used from the thread that owns the window only.

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/argument_upload.hpp"
#include "bridge/origin.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {

inline constexpr std::string_view transfer_scheme = "brindlex-transfer";
inline constexpr std::string_view transfer_root = "brindlex-transfer://localhost/";

// Results and arguments larger than this travel by transfer, in pieces of
// about `transfer_piece_size` bytes: small enough that handing one over
// holds the window's thread only briefly.
inline constexpr std::size_t transfer_threshold = std::size_t{128} << 10;
inline constexpr std::size_t transfer_piece_size = std::size_t{512} << 10;

// `text` cut into pieces of at most `size` bytes, never inside a UTF-8
// character (unless one is longer than `size`).
std::vector<std::string_view> transfer_pieces(std::string_view text, std::size_t size);

class TransferTickets {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using RandomSource = std::function<void(std::span<std::byte>)>;

  static constexpr std::chrono::seconds lifetime{30};
  // What the results waiting for their pages may hold in all.
  static constexpr std::size_t held_limit = std::size_t{1} << 30;
  // 256 bits from the kernel's generator.
  static constexpr std::size_t ticket_bytes = 32;

  TransferTickets();
  TransferTickets(Clock clock, RandomSource random);
  TransferTickets(const TransferTickets&) = delete;
  TransferTickets& operator=(const TransferTickets&) = delete;
  ~TransferTickets();

  // Whether results of `bytes` more can wait for their pages, all the
  // results waiting together within held_limit. Expired ones are let go.
  bool can_hold(std::size_t bytes);
  // The address from which the frame of `origin` may fetch `body` once.
  std::string issue_download(std::string_view origin, PreparedReply body);
  // The address to which the frame of `origin` may post `upload` once.
  std::string issue_upload(std::string_view origin, std::shared_ptr<ArgumentUpload> upload);

  struct Download {
    PreparedReply body;
  };
  struct Upload {
    std::shared_ptr<ArgumentUpload> upload;
  };
  using Redeemed = std::variant<Download, Upload>;

  // What a request for the transfer address `path` ("/<ticket>") gets:
  // `request_origin` is the Origin header the engine sent (empty when it
  // sent none), `method` the request's. A download ticket is used up when
  // it is honoured; an upload ticket once its text is whole (it takes each
  // piece); either when found expired. A request from another origin, or
  // by the wrong method, leaves the ticket to its own page. Fails with the
  // text the request is refused with.
  std::expected<Redeemed, std::string> redeem(std::string_view path, std::string_view request_origin,
                                              std::string_view method);

  // Forgets expired tickets; the uploads they waited for are abandoned.
  void drop_expired();
  // The page has gone: every ticket is forgotten, every upload abandoned.
  // Returns how many of those uploads were saves whose content had not
  // all come: the user must hear that they were not made.
  std::size_t drop_all();
  bool empty() const { return m_tickets.empty(); }
  // Whether a page is sending content for a call: pieces have come, or
  // the ticket is so recent that the first is surely on its way. Leaving
  // the page now would lose that save.
  bool uploads_arriving() const;
  static constexpr std::chrono::seconds first_piece_grace{1};
  // Called whenever a ticket is issued while none was waiting: the host
  // then watches for expiry until the store is empty again.
  void on_first_ticket(std::function<void()> call) { m_on_first_ticket = std::move(call); }

  static constexpr const char* unknown_text = "Transfert refusé : ticket inconnu ou déjà utilisé";
  static constexpr const char* expired_text = "Transfert refusé : ticket expiré";
  static constexpr const char* other_origin_text = "Transfert refusé : ticket émis pour une autre origine";
  static constexpr const char* wrong_method_text = "Transfert refusé : méthode non prise en charge";
  static constexpr const char* too_much_held_text =
      "Résultat trop volumineux : les résultats en attente de la page dépasseraient 1 Gio";
  static constexpr const char* page_left_text = "Transfert abandonné : la page a été quittée";

 private:
  struct Ticket {
    std::optional<Origin> origin;
    std::chrono::steady_clock::time_point expires;
    Redeemed what;
  };

  std::string issue(std::string_view origin, Redeemed what);
  static void abandon(const Ticket& ticket, const char* reason);

  Clock m_clock;
  RandomSource m_random;
  std::function<void()> m_on_first_ticket;
  std::map<std::string, Ticket, std::less<>> m_tickets;
};

}  // namespace brindlex
