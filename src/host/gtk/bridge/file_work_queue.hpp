#pragma once
// The program's file queue. Calls go in lanes, one for each place (the
// folder a call is about): a lane takes its calls one after another in the
// order they arrived, on a GLib pool thread of its own while it has work,
// and lanes do not wait for each other, so a folder on a network share
// that hangs holds up only its own calls. Answers go back to the main
// thread, the only one that touches WebKit. Reads and listings still
// waiting when their page has gone are dropped unrun; writes always run.
//
// A call left unanswered past stuck_after is answered at once with a
// French failure saying which folder does not answer; its lane goes on
// when the folder does (a save still lands then).
//
// Most file calls take microseconds. A call with nothing ahead of it in
// its lane is waited for, a moment at most (quick_wait), and answered at
// once; only one that takes longer is answered from a later turn of the
// main loop. A lane's thread that runs out of calls watches a moment
// (linger_for) for more work before it sleeps, unless another does
// already: the next call of its lane, or of a lane that needs a thread.
// A page's calls often come one after another, each sent when the last
// is answered.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/work_queue.hpp"
#include "host/gtk/bridge/page_departure_watch.hpp"

namespace brindlex::host {

class FileWorkQueue final {
 public:
  // Counts a page's departures; a call remembers the count it was made at.
  using PageGeneration = std::shared_ptr<std::atomic<unsigned>>;

  static constexpr std::chrono::milliseconds default_stuck_after{30000};

  explicit FileWorkQueue(std::chrono::milliseconds stuck_after = default_stuck_after);
  // Waits for the saves queued and running, closing_patience at most,
  // unless give_up_waiting_saves() has told their pages already; a save
  // still not made then is said on the standard error.
  ~FileWorkQueue();
  FileWorkQueue(const FileWorkQueue&) = delete;
  FileWorkQueue& operator=(const FileWorkQueue&) = delete;

  // A call of the queue's own page (see follow_page_of), about `place`.
  void run(FileWork work, Responder responder, WorkKind kind, std::string place = {});
  // A call of the page whose departures `page` counts.
  void run_for_page(const PageGeneration& page, FileWork work, Responder responder, WorkKind kind,
                    std::string place = {});

  // The queue's own page is the view's: its waiting reads are dropped
  // whenever the view's page changes or its web process ends.
  void follow_page_of(WebKitWebView* view);
  void drop_waiting_work() { m_own_page->fetch_add(1); }

  // Saves queued or running.
  bool busy() const;
  // The places of the saves not yet made, each once, oldest first.
  std::vector<std::string> waiting_saves() const;
  // Closing waits no longer: each save not yet made is answered now with
  // unfinished_save_text, and the queue's end does not wait for them.
  // Answers their places.
  std::vector<std::string> give_up_waiting_saves();

  static constexpr const char* dropped_text = "La page a été quittée avant que la commande ne s'exécute";
  static constexpr std::chrono::microseconds quick_wait{1000};
  // The first part of that wait, spent watching rather than asleep.
  static constexpr std::chrono::microseconds quick_watch{200};
  // How long a lane's thread, out of calls, watches for the next one:
  // longer than a page takes to send its next call once answered (some
  // 150 µs), short enough to cost little when none comes. One thread at a
  // time watches.
  static constexpr std::chrono::microseconds linger_for{300};
  // How long the program, closing, waits for saves already made.
  static constexpr std::chrono::seconds closing_patience{60};

 private:
  struct Job;
  struct Lane;
  struct State;
  struct LaneTurn;

  static void work_on(gpointer turn, gpointer);
  static void linger(State& state);
  static void finish(Job* job);
  static void answer_on_main_thread(Job* job);
  static void forget(Job* job);
  void watch_for_stuck_calls();
  void answer_stuck_calls();

  std::chrono::milliseconds m_stuck_after;
  std::shared_ptr<State> m_state;
  PageGeneration m_own_page = std::make_shared<std::atomic<unsigned>>(0);
  GThreadPool* m_pool;
  GSource* m_watch = nullptr;  // while calls are unanswered
  bool m_gave_up = false;
  PageDepartureWatch m_page_departures;
};

}  // namespace brindlex::host
