#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "base/command_result.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {

// Answers one call, exactly once. A responder dropped without an answer
// (a bug, never a normal path) still answers, so no page promise hangs.
//
// Answering is two steps: prepare() turns the result into the reply to
// send (the costly part for a large result: it may run on a worker
// thread), deliver() sends it (on the thread that owns the window).
class Responder {
 public:
  using Callback = std::move_only_function<void(PreparedReply)>;

  // Results larger than `threshold` bytes are delivered as
  // transfers.
  explicit Responder(Callback callback, std::size_t threshold = no_transfer)
      : m_callback(std::move(callback)), m_transfer_threshold(threshold) {}
  Responder(Responder&& other) noexcept = default;
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder() {
    if (m_callback) deliver(prepare(command_failure(unanswered_text)));
  }

  // Reads nothing but the threshold: safe on any thread.
  PreparedReply prepare(CommandResult result) const { return prepare_reply(std::move(result), m_transfer_threshold); }

  void deliver(PreparedReply reply) {
    if (m_callback) std::exchange(m_callback, nullptr)(std::move(reply));
  }

  void answer(CommandResult result) {
    if (m_callback) deliver(prepare(std::move(result)));
  }

  // The window the answer was for has gone: there is nobody to answer.
  void abandon() { m_callback = nullptr; }

  static constexpr const char* unanswered_text = "La commande s'est terminée sans réponse";

 private:
  Callback m_callback;
  std::size_t m_transfer_threshold;
};

}  // namespace brindlex
