/*
 * Takes a close request through asking the page, asking the user and letting the page unload, down
 * to one posted call of m_close_now. Requests, script answers, the user's reply and timeouts feed
 * m_decision, and act performs the step it returns. Once that step is to close, let_the_page_go,
 * departed and close_once take over; each can wait on a timer whose tick comes back through timer.
 * m_departing and m_closed keep this last stage from starting or finishing twice.
 */
#include "host/webview2/safeguards/window_closing.hpp"

#include <string>
#include <utility>

#include "base/wide_text.hpp"
#include "host/webview2/bridge/page_scripts.hpp"

namespace brindlex::windows {

WindowClosing::~WindowClosing() {
  // Killing a timer that is not set does no harm, so none of them needs to be tracked as pending.
  KillTimer(m_window, page_timer_id);
  KillTimer(m_window, departure_timer_id);
  KillTimer(m_window, upload_timer_id);
  KillTimer(m_window, write_timer_id);
}

void WindowClosing::act(CloseDecision::Next next) {
  switch (next) {
    case CloseDecision::Next::nothing:
      return;
    case CloseDecision::Next::ask_page:
      return ask_page();
    case CloseDecision::Next::ask_user:
      return ask_user();
    case CloseDecision::Next::close:
      KillTimer(m_window, page_timer_id);
      return let_the_page_go();
  }
}

// The page's pagehide and unload handlers run first, a moment at most;
// then the window goes, whatever they did.
void WindowClosing::let_the_page_go() {
  // A second decision to close must not run the departure script again, nor restart the clock that
  // upload_patience is measured from.
  if (std::exchange(m_departing, true)) return;
  m_departure_started = std::chrono::steady_clock::now();
  SetTimer(m_window, departure_timer_id, page_patience_ms, nullptr);
  m_browser.run_script(wide_from_utf8(embedded::page_departure_js),
                       [self = std::weak_ptr<WindowClosing*>(m_self)](HRESULT result, std::string) {
                         // A script that did not run sent nothing to wait for.
                         const auto alive = self.lock();
                         if (alive && FAILED(result)) (*alive)->departed();
                       });
}

void WindowClosing::departed() {
  if (!m_departing || m_closed) return;
  KillTimer(m_window, upload_timer_id);
  // Patience counts from let_the_page_go, not from this call: if the departure timer brought us
  // here after 3 s, about 27 s of checks remain, one every 100 ms.
  const bool patient = std::chrono::steady_clock::now() - m_departure_started < upload_patience;
  if (patient && m_browser.uploads_arriving()) {
    SetTimer(m_window, upload_timer_id, upload_check_ms, nullptr);
    return;
  }
  close_once();
}

void WindowClosing::close_once() {
  KillTimer(m_window, departure_timer_id);
  KillTimer(m_window, upload_timer_id);
  if (m_closed) return;
  // Only a session's end waits for writes; an ordinary close goes on even while m_writing reports
  // true.
  if (m_holding_session && m_writing && m_writing()) {
    const auto now = std::chrono::steady_clock::now();
    // The zero time point means the wait has not begun. The first pass stamps it and later ticks
    // measure from there: at 19.9 s another tick is set, at 20 s the window closes regardless.
    if (m_writes_waited_from == std::chrono::steady_clock::time_point{}) m_writes_waited_from = now;
    if (now - m_writes_waited_from < write_patience) {
      SetTimer(m_window, write_timer_id, upload_check_ms, nullptr);
      return;
    }
  }
  KillTimer(m_window, write_timer_id);
  // Set before posting, so that a late tick or message cannot queue a second close.
  m_closed = true;
  m_later([close = m_close_now] { close(); });
}

void WindowClosing::ask_page() {
  SetTimer(m_window, page_timer_id, page_patience_ms, nullptr);
  m_browser.run_script(wide_from_utf8(embedded::beforeunload_probe_js), [self = std::weak_ptr<WindowClosing*>(m_self)](
                                                      HRESULT result, std::string answer) {
    const auto alive = self.lock();
    if (!alive) return;
    WindowClosing& closing = **alive;
    // The script and the page timer race; an answer that comes after the timeout was acted on is
    // dropped here.
    if (!closing.m_decision.asking_page()) return;
    KillTimer(closing.m_window, page_timer_id);
    if (FAILED(result)) return closing.act(closing.m_decision.page_silent());
    // Only the exact text "true" is an objection; any other successful answer, "null" included,
    // lets the close go on.
    closing.act(answer == "true" ? closing.m_decision.page_objects() : closing.m_decision.page_allows());
  });
}

void WindowClosing::timer(UINT_PTR id) {
  // The script's message never came: the page had its moment.
  if (id == departure_timer_id) {
    KillTimer(m_window, departure_timer_id);
    return departed();
  }
  if (id == upload_timer_id) return departed();
  if (id == write_timer_id) return close_once();
  if (id != page_timer_id) return;
  // A Win32 timer repeats until it is killed, so it is stopped before its tick is acted on.
  KillTimer(m_window, page_timer_id);
  if (m_decision.asking_page()) act(m_decision.page_silent());
}

void WindowClosing::ask_user() {
  m_later([self = std::weak_ptr<WindowClosing*>(m_self)] {
    const auto alive = self.lock();
    if (!alive) return;
    WindowClosing& closing = **alive;
    const bool quit = closing.m_ask(closing.m_window);
    // Clearing the flag on "stay" lets a later shutdown take the hold afresh, and keeps a later
    // ordinary close from waiting for writes.
    if (!quit && std::exchange(closing.m_holding_session, false) && closing.m_hold) {
      closing.m_hold(closing.m_window, false);
    }
    closing.act(closing.m_decision.user_answered(quit));
  });
}

void WindowClosing::session_ending() {
  // A repeated call does not take the hold twice, but it still queues another close request.
  if (!std::exchange(m_holding_session, true) && m_hold) m_hold(m_window, true);
  m_later([self = std::weak_ptr<WindowClosing*>(m_self)] {
    if (const auto alive = self.lock()) (*alive)->requested();
  });
}

void WindowClosing::hold_session_end(HWND window, bool hold) {
  if (hold) {
    ShutdownBlockReasonCreate(window, session_block_reason);
  } else {
    ShutdownBlockReasonDestroy(window);
  }
}

bool WindowClosing::ask_quit_without_saving(HWND window) {
  const std::wstring question = wide_from_utf8(quit_question);
  const std::wstring text = question + L"\n\n" + wide_from_utf8(quit_explanation);
  // "Non" (stay) is the default button, as "Rester" is on Linux.
  return MessageBoxW(window, text.c_str(), question.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

}  // namespace brindlex::windows
