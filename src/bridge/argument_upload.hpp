#pragma once
// One argument that a page sends apart from its call, by POST to a
// transfer address: a whole file's content, too large for the message
// path. It comes in pieces of about a megabyte, so that no single message
// holds the window's thread for long. The call is queued at once, in its
// place among the page's other file calls, which wait behind it until the
// whole text has come, or never will.
//
// add_piece(), abandon() and answer() come from the thread that owns the
// window; receive() runs on the file queue.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/io_error.hpp"
#include "bridge/work_queue.hpp"

namespace brindlex {

class ArgumentUpload final : public WorkInput {
 public:
  // Sends the call's answer ("1…" or "0…") as a piece's response.
  using ReplyTo = std::move_only_function<void(std::string reply)>;

  // The most pieces a text may come in, and the largest piece.
  static constexpr std::size_t max_pieces = 1 << 16;
  static constexpr std::size_t max_piece_bytes = std::size_t{4} << 20;

  ArgumentUpload(std::string command, std::string key, std::size_t limit, std::chrono::milliseconds patience)
      : m_command(std::move(command)), m_key(std::move(key)), m_limit(limit), m_patience(patience) {}
  ArgumentUpload(const ArgumentUpload&) = delete;
  ArgumentUpload& operator=(const ArgumentUpload&) = delete;

  // Piece `index` of `count` (the same count in every piece), holding
  // `bytes`; `units`, the whole text's length in UTF-16 units as the page
  // knows it, only sizes the buffer. Pieces are joined in index order,
  // whatever order they come in. True when this piece completes the text:
  // the call's answer then goes to `reply_to`. Fails with the text the
  // piece is refused with (a piece given twice, counts that disagree, a
  // text over the limit, an upload abandoned).
  std::expected<bool, std::string> add_piece(std::size_t index, std::size_t count, std::string_view bytes,
                                             std::size_t units, ReplyTo reply_to);
  // No more pieces will come: the ticket expired, or the page left.
  void abandon(std::string reason);
  // The call's answer: sent to the completing piece's response, or kept
  // until that piece comes.
  void answer(std::string reply);
  // The answer given so far and not yet sent anywhere, taken away: an
  // argument failure found before the work was even queued.
  std::optional<std::string> take_answer();
  bool complete() const;
  // A piece has come, and no failure since.
  bool arriving() const;
  // Whole, or abandoned.
  void when_settled(std::move_only_function<void()> settled) override;

  // Waits for the whole text, at most `patience`: the argument's text.
  // Fails with the reason the upload was abandoned, or with an "invalid
  // args" text for a text that is not UTF-8.
  IoResult<std::string> receive();

  static constexpr const char* late_text = "Transfert abandonné : le contenu n'est pas arrivé à temps";

 private:
  std::string too_large_text() const;
  // Under the mutex: the text is whole, or will never be.
  bool settled() const { return (m_count != 0 && m_next == m_count) || m_abandoned.has_value(); }
  // Under the mutex, once settled: who waits for that, to be told after.
  std::move_only_function<void()> take_settled() { return std::exchange(m_settled, nullptr); }
  void append(std::string_view bytes);
  // add_piece() under the mutex; an answer already given for the whole
  // text goes to `ready`.
  std::expected<bool, std::string> accept_piece(std::size_t index, std::size_t count, std::string_view bytes,
                                                std::size_t units, ReplyTo& reply_to,
                                                std::optional<std::string>& ready);

  const std::string m_command;
  const std::string m_key;
  const std::size_t m_limit;
  const std::chrono::milliseconds m_patience;

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_text;
  std::size_t m_count = 0;     // 0 until the first piece
  std::size_t m_next = 0;      // the index of the next piece to append
  std::map<std::size_t, std::string> m_early;  // pieces come before their turn
  std::optional<std::string> m_abandoned;
  bool m_taken = false;  // receive() has the text
  ReplyTo m_reply_to;
  std::optional<std::string> m_answer;
  std::move_only_function<void()> m_settled;
};

}  // namespace brindlex
