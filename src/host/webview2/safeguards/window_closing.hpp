#pragma once
// Closing the Windows window as the shared close decision says. WebView2
// has no call that runs a page's beforeunload handlers and reports their
// answer, so the page is asked by a script of ours
// (beforeunload_probe.js). A page that does not answer in time counts as
// objecting. The question is a message box, shown on a later turn of the
// loop. Once the window may close, the page's pagehide and unload handlers
// run (page_departure.js), since WebView2 gives it neither. The script's
// completion is not ordered with the messages its handlers sent
// (WebMessageReceived is not sequenced with it), so the window waits for
// the script's own last message, which comes after them; by then their
// calls are in the file queue. A save whose content is still being posted
// apart holds the window a little longer. Every wait is bounded, and the
// window is closed on a later turn of the loop, never inside one of the
// engine's callbacks.

#include <windows.h>

#include <chrono>
#include <functional>

#include "host/webview2/engine/browser_view.hpp"
#include "shell/close_decision.hpp"

namespace brindlex::windows {

class WindowClosing {
 public:
  using Later = std::function<void(std::move_only_function<void()>)>;
  // Asks the user whether to quit without saving; true to quit.
  using AskUser = std::function<bool(HWND window)>;
  // Holds the session's end on `window`, with the reason the system shows
  // (true), or lets it go (false).
  using HoldSession = std::function<void(HWND window, bool hold)>;
  // Whether saves already sent are still being written.
  using Writing = std::function<bool()>;

  // `window` carries the page's timer; `close_now` destroys it.
  WindowClosing(BrowserView& browser, HWND window, Later later, std::function<void()> close_now,
                AskUser ask = ask_quit_without_saving, HoldSession hold = hold_session_end, Writing writing = {})
      : m_browser(browser),
        m_window(window),
        m_later(std::move(later)),
        m_close_now(std::move(close_now)),
        m_ask(std::move(ask)),
        m_hold(std::move(hold)),
        m_writing(std::move(writing)) {}
  ~WindowClosing();
  WindowClosing(const WindowClosing&) = delete;
  WindowClosing& operator=(const WindowClosing&) = delete;

  void requested() { act(m_decision.close_requested()); }
  // Log-off or shutdown (WM_QUERYENDSESSION): the session is held while
  // the page and the user are asked as for a close, on a later turn. A
  // user who stays lets the session go again: the system's list of
  // programs holding it no longer names this one. A user who quits keeps
  // the window, and the hold, until the saves already sent are written
  // (write_patience at most): once the window has gone, the system ends
  // the process, write or no write.
  void session_ending();
  // The departure script's last message has come.
  void departed();
  // The window's timer `id` went off.
  void timer(UINT_PTR id);

  // The question in a message box; "Non" (stay) is the default button.
  static bool ask_quit_without_saving(HWND window);
  // ShutdownBlockReasonCreate with session_block_reason, or Destroy.
  static void hold_session_end(HWND window, bool hold);
  static constexpr const wchar_t* session_block_reason = L"Brindlex Vellumory termine les enregistrements en cours.";

  static constexpr UINT_PTR page_timer_id = 0xB71;
  static constexpr UINT_PTR departure_timer_id = 0xB72;
  static constexpr UINT_PTR upload_timer_id = 0xB74;
  static constexpr UINT_PTR write_timer_id = 0xB75;
  static constexpr UINT page_patience_ms = 3000;
  // How often, and how long at most, a save still arriving is waited for.
  static constexpr UINT upload_check_ms = 100;
  static constexpr std::chrono::seconds upload_patience{30};
  // At the session's end, how long the saves being written are waited for.
  static constexpr std::chrono::seconds write_patience{20};

 private:
  void act(CloseDecision::Next next);
  void ask_page();
  void ask_user();
  void let_the_page_go();
  void close_once();

  BrowserView& m_browser;
  HWND m_window;
  Later m_later;
  std::function<void()> m_close_now;
  AskUser m_ask;
  HoldSession m_hold;
  Writing m_writing;
  bool m_holding_session = false;
  std::chrono::steady_clock::time_point m_writes_waited_from{};
  CloseDecision m_decision;
  bool m_departing = false;
  bool m_closed = false;
  std::chrono::steady_clock::time_point m_departure_started{};
  // Answers that come after this object has gone are dropped.
  std::shared_ptr<WindowClosing*> m_self = std::make_shared<WindowClosing*>(this);
};

}  // namespace brindlex::windows
