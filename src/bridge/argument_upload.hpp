#pragma once
// One argument that a page sends apart from its call, by POST to a
// transfer address: a whole file's content, too large for the message
// path. The call is queued at once, in its place among the page's other
// file calls; its work then waits, on the file queue, for the content.
//
// arrive(), abandon() and answer() come from the thread that owns the
// window; receive() runs on the file queue.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/io_error.hpp"

namespace brindlex {

class ArgumentUpload {
 public:
  // Reads the upload's body, at most `limit` bytes and one more (which
  // shows that there were more); called once, on the file queue.
  using BodyReader = std::move_only_function<IoResult<std::string>(std::size_t limit)>;
  // Sends the call's answer ("1…" or "0…") as the upload's response.
  using ReplyTo = std::move_only_function<void(std::string reply)>;

  ArgumentUpload(std::string command, std::string key, std::size_t limit, std::chrono::milliseconds patience)
      : m_command(std::move(command)), m_key(std::move(key)), m_limit(limit), m_patience(patience) {}
  ArgumentUpload(const ArgumentUpload&) = delete;
  ArgumentUpload& operator=(const ArgumentUpload&) = delete;

  const std::string& key() const { return m_key; }

  // The page's upload has come: its body, and where the answer goes.
  void arrive(BodyReader body, ReplyTo reply_to);
  // No upload will come: its ticket expired, or the page left.
  void abandon(std::string reason);
  // The call's answer: sent as the upload's response, or kept until the
  // upload comes.
  void answer(std::string reply);
  // The answer given so far and not yet sent anywhere, taken away: an
  // argument failure found before the work was even queued.
  std::optional<std::string> take_answer();

  // Waits for the upload, at most `patience`, then reads it: the
  // argument's text. Fails with the reason the upload was abandoned, or
  // with an "invalid args" text for a body over the limit or not UTF-8.
  IoResult<std::string> receive();

  static constexpr const char* late_text = "Transfert abandonné : le contenu n'est pas arrivé à temps";

 private:
  const std::string m_command;
  const std::string m_key;
  const std::size_t m_limit;
  const std::chrono::milliseconds m_patience;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  BodyReader m_body;
  bool m_arrived = false;
  std::optional<std::string> m_abandoned;
  ReplyTo m_reply_to;
  std::optional<std::string> m_answer;
};

}  // namespace brindlex
