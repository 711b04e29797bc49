#pragma once
// The file queue of the window: one GLib worker thread takes the calls in
// the order they arrived; answers go back to the main thread, the only one
// that touches WebKit. Calls still waiting when their page has gone are
// dropped unrun.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "bridge/work_queue.hpp"
#include "host/signal_connection.hpp"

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

 private:
  struct State {
    std::atomic<unsigned> page_generation{0};
  };
  struct Job;

  static void work_on(gpointer job, gpointer);

  std::shared_ptr<State> m_state = std::make_shared<State>();
  GMainContext* m_main_context;
  GThreadPool* m_pool;
  SignalConnection m_page_changes;
  SignalConnection m_page_ends;
};

}  // namespace brindlex::host
