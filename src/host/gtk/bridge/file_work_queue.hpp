#pragma once
// The program's file queue: one GLib worker thread takes the calls in the
// order they arrived; answers go back to the main thread, the only one
// that touches WebKit. Reads and listings still waiting when their page
// has gone are dropped unrun; writes always run.
//
// Most file calls take microseconds. A call that finds the queue idle is
// waited for, a moment at most (quick_wait), and answered at once; only
// one that takes longer is answered from a later turn of the main loop.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "bridge/work_queue.hpp"
#include "host/gtk/bridge/page_departure_watch.hpp"

namespace brindlex::host {

class FileWorkQueue final {
 public:
  // Counts a page's departures; a call remembers the count it was made at.
  using PageGeneration = std::shared_ptr<std::atomic<unsigned>>;

  FileWorkQueue();
  // Waits for the calls queued and running, closing_patience at most.
  ~FileWorkQueue();
  FileWorkQueue(const FileWorkQueue&) = delete;
  FileWorkQueue& operator=(const FileWorkQueue&) = delete;

  // A call of the queue's own page (see follow_page_of).
  void run(FileWork work, Responder responder, WorkKind kind);
  // A call of the page whose departures `page` counts.
  void run_for_page(const PageGeneration& page, FileWork work, Responder responder, WorkKind kind);

  // The queue's own page is the view's: its waiting reads are dropped
  // whenever the view's page changes or its web process ends.
  void follow_page_of(WebKitWebView* view);
  void drop_waiting_work() { m_own_page->fetch_add(1); }

  // Calls queued or running.
  bool busy() const;

  static constexpr const char* dropped_text = "La page a été quittée avant que la commande ne s'exécute";
  static constexpr std::chrono::microseconds quick_wait{1000};
  // The first part of that wait, spent watching rather than asleep.
  static constexpr std::chrono::microseconds quick_watch{200};
  // How long the program, closing, waits for calls already made.
  static constexpr std::chrono::seconds closing_patience{60};

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable finished;  // an awaited call, or the last one, is done
    std::size_t in_flight = 0;         // calls queued or running
    std::atomic<bool> closed = false;  // the queue has gone: answers are not delivered
  };
  struct Job;

  static void work_on(gpointer job, gpointer);
  static void answer_on_main_thread(Job* job);

  std::shared_ptr<State> m_state = std::make_shared<State>();
  PageGeneration m_own_page = std::make_shared<std::atomic<unsigned>>(0);
  GMainContext* m_main_context;
  GThreadPool* m_pool;
  PageDepartureWatch m_page_departures;
};

}  // namespace brindlex::host
