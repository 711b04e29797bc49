#pragma once
// One page's file calls, passed on to the program's file queue in the
// order the page made them. A write whose content is still arriving holds
// the calls the page made after it, so that a read sent right after a
// save reads what was saved; it never holds another page's calls, and it
// is passed on the moment its content has all come, or never will.
//
// Used on the thread that owns the window only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "bridge/work_queue.hpp"

namespace brindlex {

class PageCallOrder {
 public:
  using PassOn = std::function<void(FileWork work, Responder responder, WorkKind kind, std::string place)>;

  explicit PageCallOrder(PassOn pass_on);
  PageCallOrder(const PageCallOrder&) = delete;
  PageCallOrder& operator=(const PageCallOrder&) = delete;

  // Passes the call on now, or once `input` (if any) and every call held
  // before it have settled.
  void add(FileWork work, Responder responder, WorkKind kind, std::shared_ptr<WorkInput> input = nullptr,
           std::string place = {});

  // The page has gone: the reads and listings held are answered with
  // `dropped_text` at once; the writes keep their place.
  void page_left(const std::string& dropped_text);

  // Calls held, waiting for an input.
  bool holding() const { return !m_state->held.empty(); }

  // The window has gone: the calls held will never start, and their
  // answers have nowhere to go.
  void abandon();

 private:
  struct Held {
    std::uint64_t number;
    FileWork work;
    Responder responder;
    WorkKind kind;
    bool ready;
    std::string place;
  };
  struct State {
    PassOn pass_on;
    std::deque<Held> held;
    std::uint64_t next_number = 0;
  };

  static void pass_on_ready(State& state);

  std::shared_ptr<State> m_state;
};

}  // namespace brindlex
