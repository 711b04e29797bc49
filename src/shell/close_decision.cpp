/*
 * Runs a close request as a small state machine: each event acts only in the states that expect
 * it, and elsewhere it changes nothing and answers nothing.
 */
#include "shell/close_decision.hpp"

namespace brindlex {

CloseDecision::Next CloseDecision::close_requested() {
  if (m_state != State::open) return Next::nothing;
  m_state = State::asking_page;
  return Next::ask_page;
}

// Also accepted while the user is being asked, so a page that answers after its time ran out still
// closes the window.
CloseDecision::Next CloseDecision::page_allows() {
  // Outside a close request this is the page's own window.close(), which
  // never closed the program.
  if (m_state != State::asking_page && m_state != State::asking_user) return Next::nothing;
  m_state = State::closing;
  return Next::close;
}

CloseDecision::Next CloseDecision::page_objects() {
  if (m_state != State::asking_page) return Next::nothing;
  m_state = State::asking_user;
  return Next::ask_user;
}

CloseDecision::Next CloseDecision::page_silent() { return page_objects(); }

// Staying goes back to open, so the next close request asks the page again from the start.
CloseDecision::Next CloseDecision::user_answered(bool quit) {
  if (m_state != State::asking_user) return Next::nothing;
  m_state = quit ? State::closing : State::open;
  return quit ? Next::close : Next::nothing;
}

CloseDecision::Next CloseDecision::terminate() {
  if (m_state == State::closing) return Next::nothing;
  m_state = State::closing;
  return Next::close;
}

}  // namespace brindlex
