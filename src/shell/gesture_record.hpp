#pragma once
// Whose request stands on the user's latest click or key. The engine does
// not say which document asks for the clipboard or a new window, and it
// lets a handler of another document (`blur`, `focus`, `message`) that
// runs inside that input ask as if it had it. So a request stands only on
// the input of a document that qualifies, while it is recent, still there,
// and while no document that cannot qualify has run anything since: each
// document's own watch tells its input, the events that run its code
// inside another's input, and its going.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/access_policy.hpp"

namespace brindlex {

class GestureRecord {
 public:
  using Clock = std::chrono::steady_clock;

  // A document, named by its watch; `page` judged as calls are.
  struct Document {
    std::string id;
    std::string origin;
    std::vector<std::string> ancestors;
    PageClass page = PageClass::other;
  };

  // As long as the engine lets a document act on the user's input.
  static constexpr std::chrono::seconds input_life{5};
  // A stranger's event this long before the input still counts: the
  // engine's order of events within one input is not promised.
  static constexpr std::chrono::milliseconds stir_margin{250};

  // The user's click or key went to `document`.
  void input(Document document, Clock::time_point at);
  // Code of the document `document_id`, of class `page`, ran on an event
  // that another document's input may have caused (its own input counts
  // for nothing against itself).
  void stir(const std::string& document_id, PageClass page, Clock::time_point at);
  // The document has started, in a frame of the view or its top.
  void present(const Document& document);
  // Whether a document that cannot qualify is there now.
  bool strangers_present() const { return m_too_many_strangers || !m_strangers.empty(); }
  // The document has gone (left, replaced, its frame removed).
  void gone(const std::string& document_id);
  // A new top document: nothing before it counts.
  void clear();

  // The document a request made `at` may be taken to come from; nothing
  // when it may come from any other.
  std::optional<Document> asker(Clock::time_point at) const;
  // Its class; `other` when there is none.
  PageClass asker_class(Clock::time_point at) const;

 private:
  std::optional<Document> m_input;
  Clock::time_point m_input_at{};
  std::vector<std::string> m_strangers;  // the ids of those there now
  bool m_too_many_strangers = false;
  // The latest stir of each stranger's document, the latest last.
  std::vector<std::pair<std::string, Clock::time_point>> m_stranger_stirs;
};

}  // namespace brindlex
