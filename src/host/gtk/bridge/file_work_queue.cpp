#include "host/gtk/bridge/file_work_queue.hpp"

#include <atomic>
#include <chrono>
#include <optional>

namespace brindlex::host {

struct FileWorkQueue::Job {
  FileWork work;
  Responder responder;
  WorkKind kind;
  PageGeneration page;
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
  // What the pages asked is done before the program ends: a save under
  // way is finished, and so are those waiting. Their answers have nowhere
  // to go any more. Past the patience, what still runs ends with the
  // process, as it would with a crash: the writer never leaves a file
  // half written.
  drop_waiting_work();
  bool idle = false;
  {
    std::unique_lock lock(m_state->mutex);
    idle = m_state->finished.wait_for(lock, closing_patience, [this] { return m_state->in_flight == 0; });
  }
  m_state->closed.store(true);
  g_thread_pool_free(m_pool, idle ? FALSE : TRUE, idle ? TRUE : FALSE);
  g_main_context_unref(m_main_context);
}

void FileWorkQueue::run(FileWork work, Responder responder, WorkKind kind) {
  run_for_page(m_own_page, std::move(work), std::move(responder), kind);
}

void FileWorkQueue::run_for_page(const PageGeneration& page, FileWork work, Responder responder, WorkKind kind) {
  auto* job = new Job{std::move(work), std::move(responder), kind, page, page->load(), m_state, m_main_context};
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

bool FileWorkQueue::busy() const {
  const std::lock_guard lock(m_state->mutex);
  return m_state->in_flight > 0;
}

void FileWorkQueue::follow_page_of(WebKitWebView* view) {
  m_page_departures = PageDepartureWatch(view, [this] { drop_waiting_work(); });
}

void FileWorkQueue::work_on(gpointer data, gpointer) {
  auto* job = static_cast<Job*>(data);
  // A save is never dropped: one sent as its page leaves (from pagehide,
  // or just before a reload) still lands. The reply is made ready here
  // too (encoded, or moved aside for a transfer), so that a large result
  // costs the main thread nothing.
  if (job->kind == WorkKind::writing || job->page_generation == job->page->load()) {
    job->reply = job->responder.prepare(job->work());
  } else {
    job->reply = job->responder.prepare(command_failure(dropped_text));
  }
  job->work = nullptr;  // whatever the work held is freed here, off the main thread
  {
    const std::lock_guard lock(job->state->mutex);
    const bool last = --job->state->in_flight == 0;
    if (job->awaited) {
      // The main thread is waiting for it and takes it from here.
      job->finished.store(true, std::memory_order_release);
      job->state->finished.notify_all();
      return;
    }
    if (last) job->state->finished.notify_all();
  }
  answer_on_main_thread(job);
}

// Always through a source of the main context, never by invoking there
// at once: this thread could otherwise take the context while the main
// loop is not running, and answer from here.
void FileWorkQueue::answer_on_main_thread(Job* job) {
  g_autoptr(GSource) source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      +[](gpointer finished) -> gboolean {
        auto* done = static_cast<Job*>(finished);
        // Once the queue has gone, so has the window the answer was for.
        if (done->state->closed.load()) {
          done->responder.abandon();
        } else {
          done->responder.deliver(std::move(*done->reply));
        }
        return G_SOURCE_REMOVE;
      },
      job, +[](gpointer finished) { delete static_cast<Job*>(finished); });
  g_source_attach(source, job->main_context);
}

}  // namespace brindlex::host
