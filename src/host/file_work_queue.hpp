#pragma once
// The file queue of the window: one GLib worker thread takes the calls in
// the order they arrived; answers go back to the main thread, the only one
// that touches WebKit. Calls still waiting when their page has gone are
// dropped unrun.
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
#include "host/page_departure_watch.hpp"

namespace brindlex::host {

class FileWorkQueue final : public WorkQueue {
 public:
  FileWorkQueue();
  ~FileWorkQueue() override;
  FileWorkQueue(const FileWorkQueue&) = delete;
  FileWorkQueue& operator=(const FileWorkQueue&) = delete;

  void run(FileWork work, Responder responder) override;

  // Drops the waiting calls whenever the view's page changes or its web
  // process ends.
  void follow_page_of(WebKitWebView* view);

  // The page that queued the waiting calls is gone: none of them runs.
  void drop_waiting_work() { m_state->page_generation.fetch_add(1); }

  static constexpr const char* dropped_text = "La page a été quittée avant que la commande ne s'exécute";
  static constexpr std::chrono::microseconds quick_wait{1000};
  // The first part of that wait, spent watching rather than asleep.
  static constexpr std::chrono::microseconds quick_watch{200};

 private:
  struct State {
    std::atomic<unsigned> page_generation{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t in_flight = 0;  // calls queued or running
  };
  struct Job;

  static void work_on(gpointer job, gpointer);

  std::shared_ptr<State> m_state = std::make_shared<State>();
  GMainContext* m_main_context;
  GThreadPool* m_pool;
  PageDepartureWatch m_page_departures;
};

}  // namespace brindlex::host
