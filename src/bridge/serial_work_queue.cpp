#include "bridge/serial_work_queue.hpp"

#include <optional>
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
      m_order([shared = m_shared](FileWork work, Responder responder, WorkKind kind, std::string) {
        pass_on(*shared, Job{std::move(work), std::move(responder), kind, shared->page_generation.load()});
      }) {
  m_shared->post_to_owner = std::move(post_to_owner);
  // The worker shares the state rather than the queue: past the closing
  // patience it is left to end with the process.
  m_worker = std::thread([shared = m_shared] { work_on(shared); });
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
  bool idle = false;
  {
    std::unique_lock lock(m_shared->mutex);
    idle = m_shared->finished.wait_for(lock, closing_patience, [this] { return m_shared->in_flight == 0; });
    m_shared->closed.store(true);
    m_shared->stopping = true;
    unstarted = std::exchange(m_shared->queued, {});
  }
  m_shared->wake.notify_all();
  for (Job& job : unstarted) job.responder.abandon();
  if (idle) {
    m_worker.join();
  } else {
    m_worker.detach();
  }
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

void SerialWorkQueue::pass_on(Shared& shared, Job job) {
  {
    const std::lock_guard lock(shared.mutex);
    shared.queued.push_back(std::move(job));
    ++shared.in_flight;
  }
  shared.wake.notify_one();
}

void SerialWorkQueue::work_on(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::optional<Job> job;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->queued.empty(); });
      if (shared->stopping) return;
      job.emplace(std::move(shared->queued.front()));
      shared->queued.pop_front();
    }
    // A save is never dropped: one sent as its page leaves still lands.
    // The reply is made ready here too (encoded, or moved aside for a
    // transfer), so that a large result costs the owner thread nothing.
    const bool wanted = job->kind == WorkKind::writing || job->page_generation == shared->page_generation.load();
    PreparedReply reply = job->responder.prepare(wanted ? job->work() : command_failure(dropped_text));
    Delivery delivery(shared, std::move(job->responder), std::move(reply));
    job.reset();  // whatever the work held is freed here, off the owner thread
    {
      // Under the lock: once the queue is closed, the host's poster may be
      // gone too, so it is not called any more.
      const std::lock_guard lock(shared->mutex);
      if (!shared->closed.load()) shared->post_to_owner(std::move(delivery));
      if (--shared->in_flight == 0) shared->finished.notify_all();
    }
  }  // an answer that could not be handed over is dropped here, outside the lock
}

}  // namespace brindlex
