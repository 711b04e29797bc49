// Transfer tickets: issued for an origin, honoured once for a request from
// that origin by the right method, and never after their time; and the
// upload a ticket lets through.
#include "bridge/transfer_tickets.hpp"

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/random_bytes.hpp"
#include "case_names.hpp"

namespace brindlex {
namespace {

using namespace std::chrono_literals;

constexpr const char* page = "https://tableur.example.com";

PreparedReply text_body(std::string text) { return PreparedReply{PreparedReply::Kind::text_transfer, std::move(text)}; }

// The store reads its time from m_now through the lambda, so time stands still until a test adds
// to it. Expiry can then be checked to the nanosecond without sleeping.
class Tickets : public ::testing::Test {
 protected:
  // Turns an issued address into the form redeem takes: the root is cut off and a slash put before
  // the ticket. The check is an EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::string path_of(const std::string& address) {
    EXPECT_TRUE(address.starts_with(transfer_root)) << address;
    return "/" + address.substr(transfer_root.size());
  }

  // Declared before m_tickets so that it is initialised before the store can ask for the time.
  std::chrono::steady_clock::time_point m_now{};
  TransferTickets m_tickets{[this] { return m_now; }, fill_random_bytes};
};

// One request for a freshly issued download and what should come of it. The delay is in
// nanoseconds so that the last instant before expiry can be written exactly.
struct RedeemCase {
  const char* name;
  std::string origin;  // the request's Origin header, "" for none
  std::string method;
  std::chrono::nanoseconds later;
  const char* refusal;  // nullptr: honoured
  bool kept;            // a refused ticket still works for its page
};

class RedeemingDownload : public Tickets, public ::testing::WithParamInterface<RedeemCase> {};

TEST_P(RedeemingDownload, FollowsTheRules) {
  const auto& c = GetParam();
  // The ticket is issued before the clock moves, so c.later is its exact age when the request
  // comes.
  const std::string ticket = path_of(m_tickets.issue_download(page, text_body("é")));
  m_now += c.later;
  auto redeemed = m_tickets.redeem(ticket, c.origin, c.method);
  if (c.refusal == nullptr) {
    ASSERT_TRUE(redeemed) << redeemed.error();
    EXPECT_EQ(std::get<TransferTickets::Download>(*redeemed).body.text, "é");
  } else {
    ASSERT_FALSE(redeemed);
    EXPECT_EQ(redeemed.error(), c.refusal);
  }
  // Afterwards the rightful request gets it only if the ticket was kept.
  auto again = m_tickets.redeem(ticket, page, "GET");
  // This second request uses the right origin and method at the same time as the first. It fails
  // after a success, because the ticket is used up, and after expiry; it succeeds where only the
  // origin or the method was wrong.
  EXPECT_EQ(again.has_value(), c.kept);
}

// Expiry includes its boundary: at lifetime - 1ns the ticket is honoured, at lifetime it is
// refused. Origins are compared by meaning and not by spelling, so an upper-case host and an
// explicit :443 still match the https page, while port 8443 does not. A wrong origin or method
// leaves the ticket usable, so a foreign request cannot spend it for its page.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedeemingDownload,
    ::testing::Values(
        RedeemCase{"own_origin", page, "GET", 0s, nullptr, false},
        RedeemCase{"own_origin_as_the_engine_writes_it", "https://TABLEUR.example.com:443", "GET", 0s, nullptr, false},
        RedeemCase{"just_before_expiry", page, "GET", TransferTickets::lifetime - 1ns, nullptr, false},
        RedeemCase{"at_expiry", page, "GET", TransferTickets::lifetime, TransferTickets::expired_text, false},
        RedeemCase{"long_after", page, "GET", 1h, TransferTickets::expired_text, false},
        RedeemCase{"other_origin", "https://ailleurs.example.com", "GET", 0s, TransferTickets::other_origin_text, true},
        RedeemCase{"other_port", "https://tableur.example.com:8443", "GET", 0s, TransferTickets::other_origin_text,
                   true},
        RedeemCase{"other_scheme", "http://tableur.example.com", "GET", 0s, TransferTickets::other_origin_text, true},
        RedeemCase{"opaque_origin", "null", "GET", 0s, TransferTickets::other_origin_text, true},
        RedeemCase{"no_origin", "", "GET", 0s, TransferTickets::other_origin_text, true},
        RedeemCase{"posted_to", page, "POST", 0s, TransferTickets::wrong_method_text, true}),
    ::testing::PrintToStringParamName());

TEST_F(Tickets, UnknownAndReplayedTicketsAreRefused) {
  const std::string ticket = path_of(m_tickets.issue_download(page, text_body("x")));
  // Three paths that match no ticket: a well-formed one that was not issued, an empty one, and the
  // real one short of its last digit, which shows that a prefix is not enough.
  EXPECT_EQ(m_tickets.redeem("/" + std::string(64, '0'), page, "GET").error(), TransferTickets::unknown_text);
  EXPECT_EQ(m_tickets.redeem("", page, "GET").error(), TransferTickets::unknown_text);
  EXPECT_EQ(m_tickets.redeem(ticket.substr(0, ticket.size() - 1), page, "GET").error(), TransferTickets::unknown_text);
  ASSERT_TRUE(m_tickets.redeem(ticket, page, "GET"));
  // A spent ticket gets the same answer as one that never existed, since the store forgets it on
  // success.
  EXPECT_EQ(m_tickets.redeem(ticket, page, "GET").error(), TransferTickets::unknown_text);
  EXPECT_TRUE(m_tickets.empty());
}

TEST_F(Tickets, AreLongRandomAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    // substr(1) drops the slash that path_of adds, leaving the bare digits: two lower-case hex
    // digits for each random byte.
    const std::string ticket = path_of(m_tickets.issue_download(page, text_body("x"))).substr(1);
    EXPECT_EQ(ticket.size(), TransferTickets::ticket_bytes * 2);
    EXPECT_EQ(ticket.find_first_not_of("0123456789abcdef"), std::string::npos) << ticket;
    seen.insert(ticket);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST_F(Tickets, ComeFromTheRandomSourceAndNeverRepeat) {
  // A source that repeats itself: the store draws again rather than reuse.
  int draws = 0;
  // The source gives 0xAB bytes on its first two draws and 0xCD afterwards. The first ticket takes
  // draw one; the second gets the same bytes on draw two, finds them in use and takes draw three,
  // hence the three draws expected below.
  TransferTickets tickets([this] { return m_now; },
                          [&draws](std::span<std::byte> out) {
                            std::ranges::fill(out, std::byte{static_cast<unsigned char>(draws < 2 ? 0xAB : 0xCD)});
                            ++draws;
                          });
  std::string repeated;
  // Thirty-two bytes of 0xAB written in hex, so this expectation is tied to a ticket of 32 bytes.
  for (int i = 0; i < 32; ++i) repeated += "ab";
  EXPECT_EQ(tickets.issue_download(page, text_body("1")), std::string(transfer_root) + repeated);
  EXPECT_NE(tickets.issue_download(page, text_body("2")), std::string(transfer_root) + repeated);
  EXPECT_EQ(draws, 3);
}

TEST_F(Tickets, ExpiredTicketsAreDroppedAndTheirUploadsAbandoned) {
  auto upload = std::make_shared<ArgumentUpload>("write_text_file", "content", 100, 10s);
  const std::string ticket = path_of(m_tickets.issue_upload(page, upload));
  m_tickets.issue_download(page, text_body("x"));
  // Two half steps bring the first two tickets to their full lifetime while the third is only half
  // as old. The halves add up exactly only if lifetime divides evenly by two in its own unit.
  m_now += TransferTickets::lifetime / 2;
  const std::string later = path_of(m_tickets.issue_download(page, text_body("y")));

  m_now += TransferTickets::lifetime / 2;
  m_tickets.drop_expired();
  // The test's own shared_ptr keeps the upload alive after the store lets go of it. Being
  // abandoned, receive answers with the reason at once instead of waiting out its 10 seconds.
  EXPECT_EQ(upload->receive().error(), TransferTickets::expired_text);
  // Once swept by drop_expired the ticket is unknown; expired_text is for one that is still stored
  // when its request comes.
  EXPECT_EQ(m_tickets.redeem(ticket, page, "POST").error(), TransferTickets::unknown_text);
  EXPECT_TRUE(m_tickets.redeem(later, page, "GET")) << "younger tickets stay";
}

TEST_F(Tickets, LeavingThePageDropsEverything) {
  auto upload = std::make_shared<ArgumentUpload>("write_text_file", "content", 100, 10s);
  m_tickets.issue_upload(page, upload);
  const std::string ticket = path_of(m_tickets.issue_download(page, text_body("x")));
  // The save whose content had not all come is counted: the user hears of it.
  EXPECT_EQ(m_tickets.drop_all(), 1u);
  EXPECT_TRUE(m_tickets.empty());
  EXPECT_EQ(upload->receive().error(), TransferTickets::page_left_text);
  EXPECT_EQ(m_tickets.redeem(ticket, page, "GET").error(), TransferTickets::unknown_text);
}

TEST_F(Tickets, TellTheHostWhenTheFirstOneWaits) {
  int told = 0;
  m_tickets.on_first_ticket([&told] { ++told; });
  m_tickets.issue_download(page, text_body("x"));
  // No second call here, because a ticket is already waiting. Emptying the store with drop_all
  // arms the callback again.
  m_tickets.issue_download(page, text_body("y"));
  EXPECT_EQ(told, 1);
  m_tickets.drop_all();
  m_tickets.issue_download(page, text_body("z"));
  EXPECT_EQ(told, 2);
}

// The results waiting for their pages hold a bounded amount in all; what
// was fetched, dropped or has expired no longer counts.
TEST_F(Tickets, HoldResultsWithinTheirLimitInAll) {
  constexpr std::size_t limit = TransferTickets::held_limit;
  EXPECT_TRUE(m_tickets.can_hold(limit));
  EXPECT_FALSE(m_tickets.can_hold(limit + 1));
  const std::string fetched = path_of(m_tickets.issue_download(page, text_body("é")));
  // "é" takes two bytes in UTF-8, so limit - 1 more would go one byte over, while limit - 2 fills
  // the store exactly. The count is in bytes, not characters.
  EXPECT_FALSE(m_tickets.can_hold(limit - 1));
  EXPECT_TRUE(m_tickets.can_hold(limit - 2));
  ASSERT_TRUE(m_tickets.redeem(fetched, page, "GET"));
  EXPECT_TRUE(m_tickets.can_hold(limit));

  m_tickets.issue_download(page, text_body("x"));
  m_tickets.drop_all();
  EXPECT_TRUE(m_tickets.can_hold(limit));

  m_tickets.issue_download(page, text_body("x"));
  m_now += TransferTickets::lifetime;
  // No drop_expired comes before this: can_hold itself must leave expired results out of its sum.
  EXPECT_TRUE(m_tickets.can_hold(limit)) << "an expired result still held";
}

// ---------------------------------------------------------------- uploads

using Replies = std::vector<std::string>;

// The returned callback holds a reference to the vector, so the vector must outlive every call to
// it.
ArgumentUpload::ReplyTo recorder(Replies& replies) {
  return [&replies](std::string reply) { replies.push_back(std::move(reply)); };
}

TEST(ArgumentUpload, JoinsPiecesInOrderWhateverOrderTheyCome) {
  ArgumentUpload upload("write_text_file", "content", 100, 10s);
  Replies first;
  Replies second;
  Replies last;
  // add_piece answers false while pieces are missing and true for the one that completes the text,
  // whatever its index. Here 2, 0, 1 arrive in that order.
  EXPECT_EQ(upload.add_piece(2, 3, "\xF0\x9D\x84\x9E fin", 9, recorder(first)), false);
  EXPECT_EQ(upload.add_piece(0, 3, "\xEF\xBB\xBF" "é", 9, recorder(second)), false);
  EXPECT_FALSE(upload.complete());
  EXPECT_EQ(upload.add_piece(1, 3, "\r\n", 9, recorder(last)), true);
  EXPECT_TRUE(upload.complete());
  // The byte order mark and the CRLF come through unchanged: joining must not tidy the text, since
  // it is to be written to a file as it was sent.
  EXPECT_EQ(upload.receive(), "\xEF\xBB\xBF" "é\r\n\xF0\x9D\x84\x9E fin");
  upload.answer("1null");
  EXPECT_TRUE(first.empty());
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(last, Replies{"1null"}) << "the completing piece carries the answer";
}

struct PieceCase {
  const char* name;
  std::size_t index;
  std::size_t count;
  std::string bytes;
  std::string refusal;
};

class RefusedPiece : public ::testing::TestWithParam<PieceCase> {};

// After a first piece 0 of 3 holding "abc".
TEST_P(RefusedPiece, IsRefusedWithItsReason) {
  const auto& c = GetParam();
  ArgumentUpload upload("write_text_file", "content", 16, 10s);
  Replies replies;
  // The accepted first piece fixes the count at 3 and uses three of the 16 bytes; the rows are
  // judged against that state.
  ASSERT_EQ(upload.add_piece(0, 3, "abc", 16, recorder(replies)), false);
  auto added = upload.add_piece(c.index, c.count, c.bytes, 16, recorder(replies));
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), c.refusal);
  // A refused piece gets its reason from the return value, so its callback must not be called as
  // well.
  EXPECT_TRUE(replies.empty());
}

// Indexes run from 0 to count - 1, so 3 of 3 is already outside. A repeated piece is refused even
// when its bytes are the same. In the last row 3 + 14 = 17 bytes pass the limit of 16, although
// the piece alone would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPiece,
    ::testing::Values(
        PieceCase{"given_twice", 0, 3, "abc",
                  "invalid args for command `write_text_file`: a piece of `content` came twice"},
        PieceCase{"other_count", 1, 4, "d",
                  "invalid args for command `write_text_file`: the pieces of `content` do not agree"},
        PieceCase{"index_past_count", 3, 3, "d",
                  "invalid args for command `write_text_file`: the pieces of `content` do not agree"},
        PieceCase{"no_count", 0, 0, "d",
                  "invalid args for command `write_text_file`: the pieces of `content` do not agree"},
        PieceCase{"over_the_limit", 1, 3, std::string(14, 'x'),
                  "invalid args for command `write_text_file`: the arguments are larger than the limit of 16 bytes"}),
    ::testing::PrintToStringParamName());

TEST(ArgumentUpload, ATextOverTheLimitFailsTheWrite) {
  ArgumentUpload upload("write_text_file", "content", 4, 10s);
  Replies replies;
  EXPECT_FALSE(upload.add_piece(0, 1, "12345", 5, recorder(replies)));
  // The refusal reaches the reader too: receive returns the same reason instead of waiting for a
  // text that cannot come.
  EXPECT_EQ(upload.receive().error(),
            "invalid args for command `write_text_file`: the arguments are larger than the limit of 4 bytes");
}

TEST(ArgumentUpload, RefusesTextThatIsNotUtf8) {
  ArgumentUpload upload("write_text_file", "content", 100, 10s);
  Replies replies;
  // \xE9 alone starts a UTF-8 sequence that is not finished. The piece is still accepted and
  // completes the upload; the refusal comes from receive.
  EXPECT_EQ(upload.add_piece(0, 1, "caf\xE9", 4, recorder(replies)), true);
  EXPECT_EQ(upload.receive().error(),
            "invalid args for command `write_text_file`: the uploaded `content` is not valid UTF-8");
}

TEST(ArgumentUpload, WaitsOnItsThreadForTheWholeText) {
  ArgumentUpload upload("write_text_file", "content", 100, 10s);
  IoResult<std::string> received;
  // received is written by this thread and must not be read before join.
  std::thread queue([&] { received = upload.receive(); });
  Replies replies;
  upload.add_piece(0, 2, "arri", 6, recorder(replies));
  // The pause lets the reader reach its wait with half the text there. The result does not depend
  // on it: if the thread starts late, receive finds the text complete.
  std::this_thread::sleep_for(20ms);
  upload.add_piece(1, 2, "vé", 6, recorder(replies));
  queue.join();
  EXPECT_EQ(received, "arrivé");
}

TEST(ArgumentUpload, GivesUpAfterItsPatience) {
  ArgumentUpload upload("write_text_file", "content", 100, 10ms);
  EXPECT_EQ(upload.receive().error(), ArgumentUpload::late_text);
  // A piece come too late learns why.
  Replies replies;
  // Giving up is final: the upload would now be complete, yet it is refused, so the page does not
  // believe its text was saved.
  EXPECT_EQ(upload.add_piece(0, 1, "x", 1, recorder(replies)).error(), ArgumentUpload::late_text);
}

TEST(ArgumentUpload, AnAnswerGivenFirstWaitsForTheLastPiece) {
  ArgumentUpload upload("write_text_file", "content", 100, 10s);
  upload.answer("0\"abandon\"");
  Replies replies;
  // The answer was stored with no piece to carry it, so the completing piece is answered during
  // add_piece itself.
  EXPECT_EQ(upload.add_piece(0, 1, "x", 1, recorder(replies)), true);
  EXPECT_EQ(replies, Replies{"0\"abandon\""});
}

TEST(ArgumentUpload, AnEarlyAnswerCanBeTakenBack) {
  ArgumentUpload upload("write_text_file", "content", 100, 10s);
  EXPECT_FALSE(upload.take_answer());
  upload.answer("0\"missing\"");
  // Taking the answer also clears it, which is why the next call finds nothing.
  EXPECT_EQ(upload.take_answer(), "0\"missing\"");
  EXPECT_FALSE(upload.take_answer());
}

TEST_F(Tickets, UploadTicketTakesEveryPieceThenIsUsedUp) {
  auto upload = std::make_shared<ArgumentUpload>("write_text_file", "content", 100, 10s);
  const std::string ticket = path_of(m_tickets.issue_upload(page, upload));
  Replies replies;
  for (std::size_t index = 0; index < 2; ++index) {
    // One ticket serves all the pieces, so redeeming an upload does not use it up as it does a
    // download. It ends when the last piece has made the upload complete.
    auto redeemed = m_tickets.redeem(ticket, page, "POST");
    ASSERT_TRUE(redeemed) << redeemed.error();
    std::get<TransferTickets::Upload>(*redeemed).upload->add_piece(index, 2, "ab", 4, recorder(replies));
  }
  EXPECT_EQ(m_tickets.redeem(ticket, page, "POST").error(), TransferTickets::unknown_text);
  EXPECT_TRUE(m_tickets.empty());
}

// Closing waits for a save whose content is on its way: pieces have come,
// or the ticket is too recent for the first to have come yet.
TEST_F(Tickets, KnowWhenASavesContentIsStillArriving) {
  auto upload = std::make_shared<ArgumentUpload>("write_text_file", "content", 100, 10s);
  m_tickets.issue_download(page, text_body("x"));
  EXPECT_FALSE(m_tickets.uploads_arriving()) << "a result waiting is no save";
  const std::string ticket = path_of(m_tickets.issue_upload(page, upload));
  EXPECT_TRUE(m_tickets.uploads_arriving()) << "just issued";
  // The grace ends at exactly first_piece_grace. It bears on uploads_arriving alone: the ticket
  // can still be redeemed just below, and a piece makes the upload count as arriving again.
  m_now += TransferTickets::first_piece_grace;
  EXPECT_FALSE(m_tickets.uploads_arriving()) << "no piece ever came";

  Replies replies;
  auto redeemed = m_tickets.redeem(ticket, page, "POST");
  ASSERT_TRUE(redeemed);
  const auto& taken = std::get<TransferTickets::Upload>(*redeemed).upload;
  taken->add_piece(0, 2, "ab", 4, recorder(replies));
  EXPECT_TRUE(m_tickets.uploads_arriving()) << "half come";
  taken->add_piece(1, 2, "cd", 4, recorder(replies));
  EXPECT_FALSE(m_tickets.uploads_arriving()) << "whole";

  auto late = std::make_shared<ArgumentUpload>("write_text_file", "content", 100, 10s);
  const std::string late_ticket = path_of(m_tickets.issue_upload(page, late));
  std::get<TransferTickets::Upload>(*m_tickets.redeem(late_ticket, page, "POST")).upload->add_piece(0, 2, "ab", 4,
                                                                                                     recorder(replies));
  // Expiry outweighs the half that has come, so closing does not wait on an upload that can no
  // longer finish.
  m_now += TransferTickets::lifetime;
  EXPECT_FALSE(m_tickets.uploads_arriving()) << "expired";
}

TEST(TransferPieces, NeverCutACharacter) {
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \x9E escape.
  const std::string text = "aé€\xF0\x9D\x84\x9E" "b";  // 1 + 2 + 3 + 4 + 1 bytes
  for (std::size_t size = 1; size <= text.size(); ++size) {
    std::string joined;
    for (const auto piece : transfer_pieces(text, size)) {
      // A size below 4 cannot hold the longest UTF-8 character, so a piece may then reach 4 bytes.
      // From size 4 on the size is a strict bound.
      EXPECT_LE(piece.size(), std::max<std::size_t>(size, 4));
      if (size >= 4) {
        // Continuation bytes have the form 10xxxxxx; a piece starting with one would mean the
        // character before it was cut.
        EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << "size " << size;
      }
      joined += piece;
    }
    EXPECT_EQ(joined, text);
  }
  // An empty text gives no pieces at all, not one empty piece.
  EXPECT_TRUE(transfer_pieces("", 8).empty());
}

}  // namespace
}  // namespace brindlex
