#include "host/file_work_queue.hpp"

#include <optional>

namespace brindlex::host {

struct FileWorkQueue::Job {
  FileWork work;
  Responder responder;
  unsigned page_generation;
  std::shared_ptr<State> state;
  GMainContext* main_context;
  std::optional<CommandResult> result{};
};

FileWorkQueue::FileWorkQueue()
    : m_main_context(g_main_context_ref_thread_default()),
      // One thread: the calls keep their order.
      m_pool(g_thread_pool_new(&FileWorkQueue::work_on, nullptr, 1, FALSE, nullptr)) {}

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
  g_thread_pool_push(m_pool, job, nullptr);
}

void FileWorkQueue::follow_page_of(WebKitWebView* view) {
  m_page_changes = SignalConnection(
      view, g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer queue) {
                               if (event == WEBKIT_LOAD_COMMITTED) static_cast<FileWorkQueue*>(queue)->drop_waiting_work();
                             }),
                             this));
  m_page_ends = SignalConnection(
      view, g_signal_connect(view, "web-process-terminated",
                             G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer queue) {
                               static_cast<FileWorkQueue*>(queue)->drop_waiting_work();
                             }),
                             this));
}

void FileWorkQueue::work_on(gpointer data, gpointer) {
  auto* job = static_cast<Job*>(data);
  if (job->page_generation == job->state->page_generation.load()) {
    job->result = job->work();
  } else {
    job->result = command_failure(dropped_text);
  }
  job->work = nullptr;  // whatever the work held is freed here, off the main thread
  // The answer, and the responder itself, belong to the main thread.
  g_main_context_invoke_full(
      job->main_context, G_PRIORITY_DEFAULT,
      +[](gpointer finished) -> gboolean {
        auto* done = static_cast<Job*>(finished);
        done->responder.answer(std::move(*done->result));
        return G_SOURCE_REMOVE;
      },
      job, +[](gpointer finished) { delete static_cast<Job*>(finished); });
}

}  // namespace brindlex::host
