// The ticket book and the uploads it hands out, driven by a script of
// requests as pages and the host would make them, one per line:
//
//   download <origin>                      a result waits for <origin>
//   upload <origin> <limit>                an argument is expected from <origin>
//   get <ticket> <origin>                  the page fetches a result
//   post <ticket> <origin> <index> <count> <units> <bytes>
//                                          the page posts a piece (<bytes>
//                                          percent-encoded)
//   request <path> <origin> <method>       any request on the transfer scheme
//   answer <upload>                        the call's work answers
//   receive <upload>                       the work takes the argument
//   wait <seconds>                         time passes
//   expire                                 the host drops what expired
//   leave                                  the page goes away
//   pieces <size> <text>                   a result cut for pushing
//
// <ticket> and <upload> count the tickets and uploads issued so far, from 0.

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"
#include "bridge/origin.hpp"
#include "bridge/transfer_tickets.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace brindlex;
using Clock = std::chrono::steady_clock;

// Uploads larger than this are not needed to reach any path, and would
// only cost memory.
constexpr std::size_t largest_limit = std::size_t{1} << 20;
// Waits long enough to outlive any ticket, but never so many that the
// clock would overflow.
constexpr std::size_t longest_wait = 1'000'000;
constexpr std::chrono::hours end_of_waits{24 * 365 * 100};

struct IssuedTicket {
  std::string path;  // "/<ticket>"
  std::optional<Origin> origin;
  Clock::time_point issued;
  bool download = false;
  std::string body;  // a download's
  bool honoured = false;
  bool dropped = false;  // the page left while it waited
};

struct ExpectedUpload {
  std::shared_ptr<ArgumentUpload> upload;
  std::map<std::size_t, std::string> pieces;  // as accepted
  std::shared_ptr<int> replies = std::make_shared<int>(0);
  bool completed = false;
  bool answered = false;
};

class Script {
 public:
  Script()
      : m_tickets([this] { return m_now; },
                  [this](std::span<std::byte> bytes) {
                    // Distinct tickets, and the same ones on every run of an input.
                    std::ranges::fill(bytes, std::byte{0});
                    ++m_random;
                    for (std::size_t i = 0; i < sizeof m_random; ++i) {
                      bytes[i] = static_cast<std::byte>(m_random >> (8 * i));
                    }
                  }) {}

  // Words are taken one statement at a time: the order in which a call's
  // arguments are worked out is the compiler's.
  void run(std::string_view line) {
    const std::string_view verb = fuzz::next_word(line);
    const std::string_view first = fuzz::next_word(line);
    if (verb == "download") return download(first);
    if (verb == "upload") return upload(first, fuzz::number(fuzz::next_word(line)));
    if (verb == "get") return request(path_of(first), fuzz::next_word(line), "GET", std::nullopt);
    if (verb == "post") return post(path_of(first), line);
    if (verb == "request") {
      const std::string_view origin = fuzz::next_word(line);
      return request(std::string(first), origin, fuzz::next_word(line), std::nullopt);
    }
    if (verb == "answer") return answer(fuzz::number(first));
    if (verb == "receive") return receive(fuzz::number(first));
    if (verb == "wait") {
      const auto seconds = fuzz::number(first);
      if (seconds && *seconds <= longest_wait && m_now.time_since_epoch() < end_of_waits) {
        m_now += std::chrono::seconds(*seconds);
      }
      return;
    }
    if (verb == "expire") return m_tickets.drop_expired();
    if (verb == "leave") {
      m_tickets.drop_all();
      for (auto& ticket : m_issued) ticket.dropped = true;
      return;
    }
    if (verb == "pieces") return pieces(fuzz::number(first), line);
  }

 private:
  void download(std::string_view origin) {
    PreparedReply body;
    body.kind = PreparedReply::Kind::text_transfer;
    body.text = "result " + std::to_string(m_issued.size());
    const std::string text = body.text;
    remember(m_tickets.issue_download(origin, std::move(body)), origin, true, text);
  }

  void upload(std::string_view origin, std::optional<std::size_t> limit) {
    if (!limit) return;
    ExpectedUpload expected;
    expected.upload = std::make_shared<ArgumentUpload>("write_text_file", "content", std::min(*limit, largest_limit),
                                                       std::chrono::milliseconds(0));
    remember(m_tickets.issue_upload(origin, expected.upload), origin, false, {});
    m_uploads.push_back(std::move(expected));
  }

  void remember(const std::string& address, std::string_view origin, bool download, std::string body) {
    fuzz::require(address.starts_with(transfer_root), "a ticket's address is on the transfer scheme");
    m_issued.push_back({address.substr(transfer_root.size() - 1), parse_origin(origin), m_now, download,
                        std::move(body)});
  }

  std::string path_of(std::string_view ticket) const {
    const auto index = fuzz::number(ticket);
    if (index && *index < m_issued.size()) return m_issued[*index].path;
    return std::string(ticket);
  }

  IssuedTicket* issued_at(std::string_view path) {
    for (auto& ticket : m_issued) {
      if (ticket.path == path || ticket.path.substr(1) == path) return &ticket;
    }
    return nullptr;
  }

  struct Piece {
    std::size_t index;
    std::size_t count;
    std::size_t units;
    std::string bytes;
  };

  void post(const std::string& path, std::string_view line) {
    const std::string_view origin = fuzz::next_word(line);
    const auto index = fuzz::number(fuzz::next_word(line));
    const auto count = fuzz::number(fuzz::next_word(line));
    const auto units = fuzz::number(fuzz::next_word(line));
    if (!index || !count || !units) return;
    request(path, origin, "POST", Piece{*index, *count, *units, percent_decode(line)});
  }

  void request(const std::string& path, std::string_view origin, std::string_view method,
               const std::optional<Piece>& piece) {
    auto redeemed = m_tickets.redeem(path, origin, method);
    if (!redeemed) return;
    IssuedTicket* ticket = issued_at(path);
    fuzz::require(ticket != nullptr, "only an issued ticket is honoured");
    fuzz::require(!ticket->dropped, "nothing is honoured once the page has left");
    fuzz::require(m_now < ticket->issued + TransferTickets::lifetime, "nothing is honoured after its lifetime");
    const auto request_origin = parse_origin(origin);
    fuzz::require(request_origin && request_origin == ticket->origin, "a ticket is honoured for its own origin only");

    if (auto* download = std::get_if<TransferTickets::Download>(&*redeemed)) {
      fuzz::require(ticket->download && method == "GET", "a download is fetched");
      fuzz::require(!ticket->honoured, "a download is honoured once");
      fuzz::require(download->body.text == ticket->body, "a download gives its own result");
      ticket->honoured = true;
      return;
    }
    fuzz::require(!ticket->download && method == "POST", "an upload is posted to");
    ExpectedUpload* expected = upload_of(std::get<TransferTickets::Upload>(*redeemed).upload);
    fuzz::require(expected != nullptr, "an upload ticket gives its own upload");
    fuzz::require(!expected->completed, "a whole upload takes no more pieces");
    if (piece) add_piece(*expected, *piece);
  }

  ExpectedUpload* upload_of(const std::shared_ptr<ArgumentUpload>& upload) {
    for (auto& expected : m_uploads) {
      if (expected.upload == upload) return &expected;
    }
    return nullptr;
  }

  void add_piece(ExpectedUpload& expected, const Piece& piece) {
    const auto added = expected.upload->add_piece(piece.index, piece.count, piece.bytes, piece.units,
                                                  [replies = expected.replies](std::string) { ++*replies; });
    if (!added) return;
    fuzz::require(!expected.pieces.contains(piece.index), "a piece is taken once");
    expected.pieces.emplace(piece.index, piece.bytes);
    if (*added) {
      fuzz::require(expected.pieces.size() == piece.count, "an upload is whole once every piece came");
      expected.completed = true;
    }
    fuzz::require(expected.upload->complete() == expected.completed, "an upload knows when it is whole");
    // An answer given before the text was whole goes to the piece that completes it.
    fuzz::require(*expected.replies == (expected.completed && expected.answered ? 1 : 0),
                  "the call's answer is sent once the upload is whole, and once");
  }

  ExpectedUpload* upload_number(std::optional<std::size_t> number) {
    return number && *number < m_uploads.size() ? &m_uploads[*number] : nullptr;
  }

  void answer(std::optional<std::size_t> number) {
    ExpectedUpload* expected = upload_number(number);
    // Every call is answered once.
    if (expected == nullptr || expected->answered) return;
    expected->upload->answer("1null");
    expected->answered = true;
    if (expected->completed) {
      fuzz::require(*expected->replies == 1, "the answer of a whole upload is sent at once");
    } else {
      fuzz::require(*expected->replies == 0, "no answer is sent before the upload is whole");
    }
  }

  void receive(std::optional<std::size_t> number) {
    ExpectedUpload* expected = upload_number(number);
    if (expected == nullptr) return;
    const auto text = expected->upload->receive();
    if (!text) return;
    fuzz::require(expected->completed, "only a whole upload is received");
    std::string joined;
    for (const auto& [index, bytes] : expected->pieces) joined += bytes;
    fuzz::require(*text == joined, "the received text is the pieces in their order");
  }

  void pieces(std::optional<std::size_t> size, std::string_view text) {
    if (!size || *size == 0) return;
    const std::string bytes = percent_decode(text);
    // No UTF-8 character is longer than four bytes.
    const bool whole_characters = *size >= 4 && is_valid_utf8(bytes);
    std::string joined;
    for (const std::string_view piece : transfer_pieces(bytes, *size)) {
      fuzz::require(!piece.empty() && piece.size() <= *size, "a piece is not empty and within its size");
      if (whole_characters) fuzz::require(is_valid_utf8(piece), "a piece holds whole characters");
      joined += piece;
    }
    fuzz::require(joined == bytes, "the pieces make the text");
  }

  Clock::time_point m_now{std::chrono::hours(1)};
  std::uint64_t m_random = 0;
  TransferTickets m_tickets;
  std::vector<IssuedTicket> m_issued;
  std::vector<ExpectedUpload> m_uploads;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script;
  for (const std::string_view line : fuzz::lines_of(fuzz::as_text(data, size))) script.run(line);
  return 0;
}
