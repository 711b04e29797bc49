#pragma once

#include <functional>
#include <string>
#include <utility>

#include "base/command_result.hpp"

namespace brindlex {

// Answers one call, exactly once. A responder dropped without an answer
// (a bug, never a normal path) still answers, so no page promise hangs.
class Responder {
 public:
  using Callback = std::move_only_function<void(CommandResult)>;

  explicit Responder(Callback callback) : m_callback(std::move(callback)) {}
  Responder(Responder&& other) noexcept = default;
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder() {
    if (m_callback) std::exchange(m_callback, nullptr)(command_failure(unanswered_text));
  }

  void answer(CommandResult result) {
    if (m_callback) std::exchange(m_callback, nullptr)(std::move(result));
  }

  static constexpr const char* unanswered_text = "La commande s'est terminée sans réponse";

 private:
  Callback m_callback;
};

}  // namespace brindlex
