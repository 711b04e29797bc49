#include "bridge/serial_work_queue.hpp"

#include <optional>
#include <thread>
#include <utility>

namespace brindlex {

// One answer on its way to the owner thread. If the host cannot hand it
// over, or the queue has gone by the time it runs, the answer is dropped
// rather than sent to a window that is no longer there, or sent from the
// wrong thread.
class SerialWorkQueue::Delivery {
 public:
  Delivery(std::shared_ptr<Shared> shared, Responder responder, PreparedReply reply)
      : m_shared(std::move(shared)), m_responder(std::move(responder)), m_reply(std::move(reply)) {}
  Delivery(Delivery&&) noexcept = default;
  Delivery& operator=(Delivery&&) = delete;
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  ~Delivery() { m_responder.abandon(); }

  void operator()() {
    if (m_shared->closed.load()) return m_responder.abandon();
    m_responder.deliver(std::move(m_reply));
  }

 private:
  std::shared_ptr<Shared> m_shared;
  Responder m_responder;
  PreparedReply m_reply;
};

SerialWorkQueue::SerialWorkQueue(PostToOwner post_to_owner)
    : m_shared(std::make_shared<Shared>()),
      m_order([shared = m_shared](FileWork work, Responder responder, WorkKind kind, std::string place) {
        pass_on(shared,
                Job{std::move(work), std::move(responder), kind, shared->page_generation.load(), std::move(place)});
      }) {
  m_shared->post_to_owner = std::move(post_to_owner);
}

SerialWorkQueue::~SerialWorkQueue() {
  // A held call waits for input that settles on this thread, which is
  // closing the window: it can never start.
  m_order.abandon();

  // What the page asked is done before the program ends: a save under way
  // is finished, and so are those waiting. Past the patience, what still
  // runs ends with the process, as it would with a crash: the writer never
  // leaves a file half written.
  m_shared->page_generation.fetch_add(1);
  std::deque<Job> unstarted;
  {
    std::unique_lock lock(m_shared->mutex);
    m_shared->finished.wait_for(lock, closing_patience, [this] { return m_shared->in_flight == 0; });
    m_shared->closed.store(true);
    m_shared->stopping = true;
    for (auto& [place, lane] : m_shared->lanes) {
      for (Job& job : lane.queued) unstarted.push_back(std::move(job));
      lane.queued.clear();
    }
  }
  // The lanes' threads share the state rather than the queue: one still
  // running past the patience is left to end with the process.
  for (Job& job : unstarted) job.responder.abandon();
}

void SerialWorkQueue::run(FileWork work, Responder responder, WorkKind kind, std::string place) {
  m_order.add(std::move(work), std::move(responder), kind, nullptr, std::move(place));
}

void SerialWorkQueue::run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder,
                                WorkKind kind, std::string place) {
  m_order.add(std::move(work), std::move(responder), kind, std::move(input), std::move(place));
}

void SerialWorkQueue::drop_waiting_work() {
  m_shared->page_generation.fetch_add(1);
  // The held reads are answered now: nobody waits for them behind an
  // upload any more.
  m_order.page_left(dropped_text);
}

bool SerialWorkQueue::busy() const {
  if (m_order.holding()) return true;
  const std::lock_guard lock(m_shared->mutex);
  return m_shared->in_flight > 0;
}

std::vector<std::string> SerialWorkQueue::waiting_saves() const {
  std::vector<std::string> places;
  const std::lock_guard lock(m_shared->mutex);
  for (const auto& [place, lane] : m_shared->lanes) {
    if (lane.saves > 0) places.push_back(place);
  }
  return places;
}

void SerialWorkQueue::pass_on(const std::shared_ptr<Shared>& shared, Job job) {
  const std::lock_guard lock(shared->mutex);
  const std::string place = job.place;
  Lane& lane = shared->lanes[place];
  if (job.kind == WorkKind::writing) ++lane.saves;
  lane.queued.push_back(std::move(job));
  ++shared->in_flight;
  if (lane.running) return;
  lane.running = true;
  std::thread([shared, place] { work_on(shared, place); }).detach();
}

void SerialWorkQueue::work_on(const std::shared_ptr<Shared>& shared, const std::string& place) {
  for (;;) {
    std::optional<Job> job;
    {
      const std::lock_guard lock(shared->mutex);
      Lane& lane = shared->lanes[place];
      if (shared->stopping || lane.queued.empty()) {
        lane.running = false;
        if (lane.queued.empty()) shared->lanes.erase(place);
        return;
      }
      job.emplace(std::move(lane.queued.front()));
      lane.queued.pop_front();
    }
    // A save is never dropped: one sent as its page leaves still lands.
    // The reply is made ready here too (encoded, or moved aside for a
    // transfer), so that a large result costs the owner thread nothing.
    const bool wanted = job->kind == WorkKind::writing || job->page_generation == shared->page_generation.load();
    PreparedReply reply = job->responder.prepare(wanted ? job->work() : command_failure(dropped_text));
    Delivery delivery(shared, std::move(job->responder), std::move(reply));
    const bool save = job->kind == WorkKind::writing;
    job.reset();  // whatever the work held is freed here, off the owner thread
    {
      // Under the lock: once the queue is closed, the host's poster may be
      // gone too, so it is not called any more.
      const std::lock_guard lock(shared->mutex);
      if (save) --shared->lanes[place].saves;
      if (!shared->closed.load()) shared->post_to_owner(std::move(delivery));
      if (--shared->in_flight == 0) shared->finished.notify_all();
    }
  }  // an answer that could not be handed over is dropped here, outside the lock
}

}  // namespace brindlex
