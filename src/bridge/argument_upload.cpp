#include "bridge/argument_upload.hpp"

#include "base/utf8.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {

void ArgumentUpload::arrive(BodyReader body, ReplyTo reply_to) {
  std::optional<std::string> ready;
  {
    const std::lock_guard lock(m_mutex);
    if (m_arrived) return;
    m_arrived = true;
    if (m_abandoned) {
      // Too late: the work gave up waiting, and the page learns why.
      ready.emplace();
      encode_reply(*ready, std::unexpected(*m_abandoned));
    } else if (m_answer) {
      // Answered already: the work was dropped meanwhile.
      ready = std::exchange(m_answer, std::nullopt);
    } else {
      m_body = std::move(body);
      m_reply_to = std::move(reply_to);
    }
  }
  m_changed.notify_all();
  if (ready) reply_to(std::move(*ready));
}

void ArgumentUpload::abandon(std::string reason) {
  {
    const std::lock_guard lock(m_mutex);
    if (m_arrived || m_abandoned) return;
    m_abandoned = std::move(reason);
  }
  m_changed.notify_all();
}

void ArgumentUpload::answer(std::string reply) {
  ReplyTo reply_to;
  {
    const std::lock_guard lock(m_mutex);
    reply_to = std::move(m_reply_to);
    if (!reply_to) m_answer = std::move(reply);
  }
  if (reply_to) reply_to(std::move(reply));
}

std::optional<std::string> ArgumentUpload::take_answer() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_answer, std::nullopt);
}

IoResult<std::string> ArgumentUpload::receive() {
  BodyReader body;
  {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, m_patience, [this] { return m_body || m_abandoned; })) {
      m_abandoned = late_text;
    }
    if (!m_body) return std::unexpected(*m_abandoned);
    body = std::move(m_body);
  }
  // Read without the lock: the body can be large.
  auto text = body(m_limit);
  if (!text) return text;
  if (text->size() > m_limit) {
    return std::unexpected(invalid_args_text(
        m_command, "the arguments are larger than the limit of " + std::to_string(m_limit) + " bytes"));
  }
  if (!is_valid_utf8(*text)) {
    return std::unexpected(invalid_args_text(m_command, "the uploaded `" + m_key + "` is not valid UTF-8"));
  }
  return text;
}

}  // namespace brindlex
