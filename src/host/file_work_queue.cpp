#include "host/file_work_queue.hpp"

#include <atomic>
#include <chrono>
#include <optional>

namespace brindlex::host {

struct FileWorkQueue::Job {
  FileWork work;
  Responder responder;
  unsigned page_generation;
  std::shared_ptr<State> state;
  GMainContext* main_context;
  std::optional<PreparedReply> reply{};
  // Both under the state's mutex: the main thread waits for this call,
  // and the worker has finished it and left it to that wait.
  bool awaited = false;
  // Also read without the mutex, by the main thread's first, spinning wait.
  std::atomic<bool> finished = false;
};

FileWorkQueue::FileWorkQueue()
    : m_main_context(g_main_context_ref_thread_default()),
      // One thread of its own, kept for the life of the window: the calls
      // keep their order, and none waits for a thread to be started.
      m_pool(g_thread_pool_new(&FileWorkQueue::work_on, nullptr, 1, TRUE, nullptr)) {}

FileWorkQueue::~FileWorkQueue() {
  // Waiting calls are dropped; one still running finishes on its own and
  // its answer is never delivered (the window is gone).
  drop_waiting_work();
  g_thread_pool_free(m_pool, TRUE, FALSE);
  g_main_context_unref(m_main_context);
}

void FileWorkQueue::run(FileWork work, Responder responder) {
  auto* job = new Job{std::move(work), std::move(responder), m_state->page_generation.load(), m_state,
                      m_main_context};
  bool awaited = false;
  {
    const std::lock_guard lock(m_state->mutex);
    awaited = job->awaited = m_state->in_flight++ == 0;
  }
  g_thread_pool_push(m_pool, job, nullptr);
  if (!awaited) return;

  // A quick call is done within microseconds: sooner than a sleeping main
  // thread would be woken again. So the wait starts by watching.
  const auto watch_until = std::chrono::steady_clock::now() + quick_watch;
  while (!job->finished.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < watch_until) {
  }
  std::unique_lock lock(m_state->mutex);
  if (!m_state->finished.wait_for(lock, quick_wait, [job] { return job->finished.load(); })) {
    // Slow after all: the worker hands the answer to the main loop.
    job->awaited = false;
    return;
  }
  lock.unlock();
  job->responder.deliver(std::move(*job->reply));
  delete job;
}

void FileWorkQueue::follow_page_of(WebKitWebView* view) {
  m_page_departures = PageDepartureWatch(view, [this] { drop_waiting_work(); });
}

void FileWorkQueue::work_on(gpointer data, gpointer) {
  auto* job = static_cast<Job*>(data);
  // The reply is made ready here too (encoded, or moved aside for a
  // transfer), so that a large result costs the main thread nothing.
  if (job->page_generation == job->state->page_generation.load()) {
    job->reply = job->responder.prepare(job->work());
  } else {
    job->reply = job->responder.prepare(command_failure(dropped_text));
  }
  job->work = nullptr;  // whatever the work held is freed here, off the main thread
  {
    const std::lock_guard lock(job->state->mutex);
    --job->state->in_flight;
    if (job->awaited) {
      // The main thread is waiting for it and takes it from here.
      job->finished.store(true, std::memory_order_release);
      job->state->finished.notify_all();
      return;
    }
  }
  // Sending the answer, and the responder itself, belong to the main
  // thread.
  g_main_context_invoke_full(
      job->main_context, G_PRIORITY_DEFAULT,
      +[](gpointer finished) -> gboolean {
        auto* done = static_cast<Job*>(finished);
        done->responder.deliver(std::move(*done->reply));
        return G_SOURCE_REMOVE;
      },
      job, +[](gpointer finished) { delete static_cast<Job*>(finished); });
}

}  // namespace brindlex::host
