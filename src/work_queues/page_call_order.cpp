/*
 * Numbers a page's held calls by arrival and passes them on strictly from the front. A call
 * without input skips the queue only when nothing is held; otherwise it queues, ready from the
 * start. A settled input marks its call ready, then the front drains up to the first call still
 * waiting.
 */
#include "work_queues/page_call_order.hpp"

#include <algorithm>
#include <utility>

namespace brindlex {

PageCallOrder::PageCallOrder(PassOn pass_on) : m_state(std::make_shared<State>()) {
  m_state->pass_on = std::move(pass_on);
}

void PageCallOrder::add(FileWork work, Responder responder, WorkKind kind, std::shared_ptr<WorkInput> input,
                        std::string place) {
  State& state = *m_state;
  if (input == nullptr && state.held.empty()) {
    return state.pass_on(std::move(work), std::move(responder), kind, std::move(place));
  }

  // Found again by number, since positions shift as calls leave.
  const std::uint64_t number = state.next_number++;
  state.held.push_back(Held{number, std::move(work), std::move(responder), kind, input == nullptr, std::move(place)});
  if (input == nullptr) return;
  // The input may settle at once, or after this page's calls are gone.
  input->when_settled([weak = std::weak_ptr<State>(m_state), number] {
    const auto settled = weak.lock();
    if (!settled) return;
    const auto call = std::ranges::find(settled->held, number, &Held::number);
    if (call == settled->held.end()) return;
    call->ready = true;
    pass_on_ready(*settled);
  });
}

void PageCallOrder::abandon() {
  for (Held& call : m_state->held) call.responder.abandon();
  m_state->held.clear();
}

void PageCallOrder::page_left(const std::string& dropped_text) {
  std::deque<Held> kept;
  std::deque<Held> dropped;
  for (Held& call : m_state->held) (call.kind == WorkKind::writing ? kept : dropped).push_back(std::move(call));
  m_state->held = std::move(kept);
  // Answered after the queue is consistent again: an answer may bring a call.
  for (Held& call : dropped) call.responder.answer(command_failure(dropped_text));
  // Dropping a read that still awaited its input can leave a ready write in front.
  pass_on_ready(*m_state);
}

// With write 0 waiting and read 1 ready, settling 0 passes on both, in order.
void PageCallOrder::pass_on_ready(State& state) {
  while (!state.held.empty() && state.held.front().ready) {
    Held call = std::move(state.held.front());
    // Popped before passing on, so a call added meanwhile finds the queue consistent.
    state.held.pop_front();
    state.pass_on(std::move(call.work), std::move(call.responder), call.kind, std::move(call.place));
  }
}

}  // namespace brindlex
