#include "bridge/argument_upload.hpp"

#include <algorithm>
#include <new>

#include "base/memory_pages.hpp"
#include "base/utf8.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {

std::string ArgumentUpload::too_large_text() const {
  return invalid_args_text(m_command,
                           "the arguments are larger than the limit of " + std::to_string(m_limit) + " bytes");
}

// Needs the mutex held and the piece whose index is `m_next`.
void ArgumentUpload::append(std::string_view bytes) {
  m_text.append(bytes);
  ++m_next;
}

std::expected<bool, std::string> ArgumentUpload::add_piece(std::size_t index, std::size_t count,
                                                          std::string_view bytes, std::size_t units,
                                                          ReplyTo reply_to) {
  std::optional<std::string> ready;
  std::move_only_function<void()> settled;
  std::expected<bool, std::string> outcome = accept_piece(index, count, bytes, units, reply_to, ready);
  {
    const std::lock_guard lock(m_mutex);
    if (this->settled()) settled = take_settled();
  }
  m_changed.notify_all();
  if (settled) settled();
  if (ready) reply_to(std::move(*ready));
  return outcome;
}

std::expected<bool, std::string> ArgumentUpload::accept_piece(std::size_t index, std::size_t count,
                                                             std::string_view bytes, std::size_t units,
                                                             ReplyTo& reply_to, std::optional<std::string>& ready) {
  const std::lock_guard lock(m_mutex);
  if (m_abandoned) return std::unexpected(*m_abandoned);
  if (count == 0 || count > max_pieces || index >= count || (m_count != 0 && count != m_count)) {
    return std::unexpected(invalid_args_text(m_command, "the pieces of `" + m_key + "` do not agree"));
  }
  if (index < m_next || m_early.contains(index)) {
    return std::unexpected(invalid_args_text(m_command, "a piece of `" + m_key + "` came twice"));
  }
  std::size_t held = m_text.size() + bytes.size();
  for (const auto& [ignored, piece] : m_early) held += piece.size();
  if (bytes.size() > max_piece_bytes || held > m_limit) {
    m_abandoned = too_large_text();
    return std::unexpected(*m_abandoned);
  }
  try {
    if (m_count == 0) {
      m_count = count;
      // UTF-8 takes at most three bytes for a UTF-16 unit: room for the
      // whole text at once, touched only as it is filled.
      const std::size_t expected = std::max(std::min(units, m_limit), bytes.size());
      m_text.reserve(std::min(m_limit, expected * 3));
      advise_huge_pages(m_text.data(), m_text.capacity());
    }
    if (index == m_next) {
      append(bytes);
      for (auto early = m_early.find(m_next); early != m_early.end(); early = m_early.find(m_next)) {
        append(early->second);
        m_early.erase(early);
      }
    } else {
      m_early.emplace(index, std::string(bytes));
    }
  } catch (const std::bad_alloc&) {
    m_abandoned = invalid_args_text(m_command, "out of memory");
    return std::unexpected(*m_abandoned);
  }
  if (m_next < m_count) return false;
  if (m_answer) {
    // Answered already: the work was dropped meanwhile.
    ready = std::exchange(m_answer, std::nullopt);
  } else {
    m_reply_to = std::move(reply_to);
  }
  return true;
}

void ArgumentUpload::abandon(std::string reason) {
  std::move_only_function<void()> settled;
  {
    const std::lock_guard lock(m_mutex);
    if (this->settled()) return;
    m_abandoned = std::move(reason);
    settled = take_settled();
  }
  m_changed.notify_all();
  if (settled) settled();
}

void ArgumentUpload::when_settled(std::move_only_function<void()> settled) {
  {
    const std::lock_guard lock(m_mutex);
    if (!this->settled()) {
      m_settled = std::move(settled);
      return;
    }
  }
  settled();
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

bool ArgumentUpload::complete() const {
  const std::lock_guard lock(m_mutex);
  // Before the first piece both numbers are 0, so equality alone would report an empty upload as
  // complete.
  return m_count != 0 && m_next == m_count;
}

bool ArgumentUpload::arriving() const {
  const std::lock_guard lock(m_mutex);
  return m_count != 0 && !settled();
}

IoResult<std::string> ArgumentUpload::receive() {
  std::string text;
  {
    std::unique_lock lock(m_mutex);
    const auto whole = [this] { return (m_count != 0 && m_next == m_count) || m_abandoned; };
    // Recording the timeout as an abandonment makes add_piece() refuse pieces that arrive later.
    if (!m_changed.wait_for(lock, m_patience, whole)) m_abandoned = late_text;
    if (m_abandoned && !(m_count != 0 && m_next == m_count)) return std::unexpected(*m_abandoned);
    // The text is moved out below, so a second call fails instead of returning an empty text.
    if (m_taken) return std::unexpected(std::string(late_text));
    m_taken = true;
    text = std::move(m_text);
  }
  // Checked on the joined text, because a piece may end in the middle of a character, and outside
  // the mutex, so that a long check does not hold up the window's thread.
  if (!is_valid_utf8(text)) {
    return std::unexpected(invalid_args_text(m_command, "the uploaded `" + m_key + "` is not valid UTF-8"));
  }
  return text;
}

}  // namespace brindlex
