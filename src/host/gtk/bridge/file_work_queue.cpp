#include "host/gtk/bridge/file_work_queue.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <thread>
#include <utility>

namespace brindlex::host {

struct FileWorkQueue::Lane {
  std::string place;
  std::deque<Job*> queued;  // under the state's mutex, as are the two flags
  bool running = false;     // a pool thread is taking this lane's calls
  bool lingering = false;   // that thread has none left, and watches for more
};

struct FileWorkQueue::State {
  explicit State(GMainContext* context) : main_context(context) {}
  ~State() { g_main_context_unref(main_context); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  GMainContext* main_context;
  std::mutex mutex;
  std::condition_variable finished;  // an awaited call, or the last save, is done
  std::map<std::string, std::shared_ptr<Lane>> lanes;  // those with work
  std::size_t saves_in_flight = 0;                     // queued or running
  // A lane's thread has run out of calls and watches for more, one at
  // most: calls spread over many folders would otherwise keep a processor
  // busy each. It takes the next call of its own lane, or the next lane
  // that needs a thread (`handed`).
  bool lingering = false;
  std::shared_ptr<Lane> handed;
  // Raised when the watching thread has work, read by it unlocked.
  std::atomic<bool> called = false;
  std::atomic<bool> closed = false;  // the queue has gone: answers are not delivered
  // The main thread's only: every call not yet answered and freed.
  std::list<Job*> unanswered;
};

struct FileWorkQueue::Job {
  FileWork work;
  Responder responder;
  WorkKind kind;
  PageGeneration page;
  unsigned page_generation;
  std::string place;
  std::shared_ptr<State> state;
  std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();
  std::list<Job*>::iterator entry{};
  std::optional<PreparedReply> reply{};
  // Both under the state's mutex: the main thread waits for this call,
  // and the worker has finished it and left it to that wait.
  bool awaited = false;
  // Also read without the mutex, by the main thread's first, spinning wait.
  std::atomic<bool> finished = false;
  // The page has been told already (the folder did not answer, or the
  // program is closing): a read still waiting is not run any more.
  std::atomic<bool> answered_early = false;
};

// One pool task: a lane's calls, until it has none.
struct FileWorkQueue::LaneTurn {
  std::shared_ptr<State> state;
  std::shared_ptr<Lane> lane;
};

FileWorkQueue::FileWorkQueue(std::chrono::milliseconds stuck_after)
    : m_stuck_after(stuck_after),
      m_state(std::make_shared<State>(g_main_context_ref_thread_default())),
      // As many threads as lanes with work: one stuck on a dead share
      // never keeps another lane waiting for a thread. Kept a while once
      // idle, so that a call seldom waits for one to start.
      m_pool(g_thread_pool_new(&FileWorkQueue::work_on, nullptr, -1, FALSE, nullptr)) {}

FileWorkQueue::~FileWorkQueue() {
  // What the pages asked is done before the program ends: a save under
  // way is finished, and so are those waiting, unless closing has told
  // their pages it could wait no longer. Past the patience, what still
  // runs ends with the process, as it would with a crash: the writer
  // never leaves a file half written.
  if (m_watch != nullptr) {
    g_source_destroy(m_watch);
    g_source_unref(m_watch);
  }
  drop_waiting_work();
  bool idle = m_gave_up;
  if (!idle) {
    std::unique_lock lock(m_state->mutex);
    idle = m_state->finished.wait_for(lock, closing_patience, [this] { return m_state->saves_in_flight == 0; });
  }
  std::vector<Job*> unstarted;
  {
    const std::lock_guard lock(m_state->mutex);
    m_state->closed.store(true);
    for (auto& [place, lane] : m_state->lanes) {
      unstarted.insert(unstarted.end(), lane->queued.begin(), lane->queued.end());
      lane->queued.clear();
    }
  }
  if (!idle) {
    // Nobody is left to tell but the one who started the program.
    for (const std::string& place : waiting_saves()) std::fprintf(stderr, "%s\n", unfinished_save_text(place).c_str());
  }
  for (Job* job : unstarted) {
    job->responder.abandon();
    forget(job);
  }
  // Calls still running (reads, or saves past the patience) are left to
  // their threads, which end with the process.
  g_thread_pool_free(m_pool, TRUE, FALSE);
}

void FileWorkQueue::run(FileWork work, Responder responder, WorkKind kind, std::string place) {
  run_for_page(m_own_page, std::move(work), std::move(responder), kind, std::move(place));
}

void FileWorkQueue::run_for_page(const PageGeneration& page, FileWork work, Responder responder, WorkKind kind,
                                 std::string place) {
  auto* job = new Job{std::move(work), std::move(responder), kind, page, page->load(), place, m_state,
                      std::chrono::steady_clock::now()};
  m_state->unanswered.push_back(job);
  job->entry = std::prev(m_state->unanswered.end());
  bool awaited = false;
  std::shared_ptr<Lane> to_start;
  {
    const std::lock_guard lock(m_state->mutex);
    auto& lane = m_state->lanes[place];
    if (!lane) {
      lane = std::make_shared<Lane>();
      lane->place = place;
    }
    // Nothing ahead of it in its lane: it will be quick unless the call
    // itself is slow.
    awaited = job->awaited = !lane->running || (lane->lingering && lane->queued.empty());
    lane->queued.push_back(job);
    if (kind == WorkKind::writing) ++m_state->saves_in_flight;
    if (!lane->running) {
      lane->running = true;
      // A thread already awake takes it sooner than one woken in the pool.
      if (m_state->lingering && !m_state->handed) {
        m_state->handed = lane;
      } else {
        to_start = lane;
      }
    }
    if (m_state->lingering) m_state->called.store(true, std::memory_order_release);
  }
  if (to_start) g_thread_pool_push(m_pool, new LaneTurn{m_state, std::move(to_start)}, nullptr);
  watch_for_stuck_calls();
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
  forget(job);
}

bool FileWorkQueue::busy() const {
  const std::lock_guard lock(m_state->mutex);
  return m_state->saves_in_flight > 0;
}

std::vector<std::string> FileWorkQueue::waiting_saves() const {
  std::vector<std::string> places;
  const std::lock_guard lock(m_state->mutex);
  for (const Job* job : m_state->unanswered) {
    if (job->kind != WorkKind::writing || job->finished.load() || job->reply) continue;
    if (std::ranges::find(places, job->place) == places.end()) places.push_back(job->place);
  }
  return places;
}

std::vector<std::string> FileWorkQueue::give_up_waiting_saves() {
  // Read under the mutex: a save that ends meanwhile is answered as made.
  std::vector<std::string> places;
  {
    const std::lock_guard lock(m_state->mutex);
    for (Job* job : m_state->unanswered) {
      if (job->kind != WorkKind::writing || job->reply) continue;
      job->answered_early.store(true);
      if (std::ranges::find(places, job->place) == places.end()) places.push_back(job->place);
    }
  }
  for (Job* job : m_state->unanswered) {
    if (job->answered_early.load() && job->kind == WorkKind::writing && !job->finished.load()) {
      job->responder.answer(command_failure(unfinished_save_text(job->place)));
    }
  }
  m_gave_up = true;
  return places;
}

void FileWorkQueue::follow_page_of(WebKitWebView* view) {
  m_page_departures = PageDepartureWatch(view, [this] { drop_waiting_work(); });
}

void FileWorkQueue::work_on(gpointer data, gpointer) {
  const std::unique_ptr<LaneTurn> turn(static_cast<LaneTurn*>(data));
  State& state = *turn->state;
  std::shared_ptr<Lane> lane = std::move(turn->lane);
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock lock(state.mutex);
      if (lane->queued.empty() && !state.closed.load() && !state.lingering && !state.handed) {
        state.lingering = lane->lingering = true;
        state.called.store(false, std::memory_order_relaxed);
        lock.unlock();
        linger(state);
        lock.lock();
        state.lingering = lane->lingering = false;
      }
      if (lane->queued.empty() || state.closed.load()) {
        lane->running = false;
        const auto found = state.lanes.find(lane->place);
        if (lane->queued.empty() && found != state.lanes.end() && found->second == lane) state.lanes.erase(found);
        // A lane handed over while this thread watched is this thread's now.
        auto next = std::exchange(state.handed, nullptr);
        if (!next || state.closed.load()) return;
        lane = std::move(next);
        continue;
      }
      job = lane->queued.front();
      lane->queued.pop_front();
    }
    finish(job);
  }
}

// A page's calls often come in a run, each sent as the last is answered:
// a thread that watches for the next one a moment starts it at once,
// where one woken from sleep would start it tens of microseconds later.
void FileWorkQueue::linger(State& state) {
  const auto until = std::chrono::steady_clock::now() + linger_for;
  while (!state.called.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
}

void FileWorkQueue::finish(Job* job) {
  // A save is never dropped: one sent as its page leaves (from pagehide,
  // or just before a reload) still lands, and so does one whose page was
  // told its folder did not answer. The reply is made ready here too
  // (encoded, or moved aside for a transfer), so that a large result
  // costs the main thread nothing.
  const bool wanted = job->kind == WorkKind::writing ||
                      (job->page_generation == job->page->load() && !job->answered_early.load());
  PreparedReply reply = job->responder.prepare(wanted ? job->work() : command_failure(dropped_text));
  job->work = nullptr;  // whatever the work held is freed here, off the main thread
  {
    const std::lock_guard lock(job->state->mutex);
    job->reply = std::move(reply);
    const bool last_save = job->kind == WorkKind::writing && --job->state->saves_in_flight == 0;
    if (job->awaited) {
      // The main thread is waiting for it and takes it from here.
      job->finished.store(true, std::memory_order_release);
      job->state->finished.notify_all();
      return;
    }
    if (last_save) job->state->finished.notify_all();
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
        // A page told early has had its answer.
        if (done->state->closed.load()) {
          done->responder.abandon();
        } else {
          done->responder.deliver(std::move(*done->reply));
        }
        return G_SOURCE_REMOVE;
      },
      job, +[](gpointer finished) { forget(static_cast<Job*>(finished)); });
  g_source_attach(source, job->state->main_context);
}

void FileWorkQueue::forget(Job* job) {
  job->state->unanswered.erase(job->entry);
  delete job;
}

void FileWorkQueue::watch_for_stuck_calls() {
  if (m_watch != nullptr) return;
  const auto every = std::clamp(m_stuck_after / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
  m_watch = g_timeout_source_new(static_cast<guint>(every.count()));
  g_source_set_callback(
      m_watch,
      +[](gpointer self) -> gboolean {
        static_cast<FileWorkQueue*>(self)->answer_stuck_calls();
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
  g_source_attach(m_watch, m_state->main_context);
}

void FileWorkQueue::answer_stuck_calls() {
  const auto now = std::chrono::steady_clock::now();
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(m_stuck_after);
  for (Job* job : m_state->unanswered) {
    if (job->answered_early.load() || job->finished.load() || now - job->made < m_stuck_after) continue;
    {
      const std::lock_guard lock(m_state->mutex);
      if (job->reply) continue;  // done, its answer on its way
      job->answered_early.store(true);
    }
    job->responder.answer(command_failure(stuck_call_text(job->place, job->kind, waited)));
  }
  if (m_state->unanswered.empty()) {
    g_source_destroy(m_watch);
    g_source_unref(m_watch);
    m_watch = nullptr;
  }
}

}  // namespace brindlex::host
