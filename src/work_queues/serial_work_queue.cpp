#include "work_queues/serial_work_queue.hpp"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

namespace brindlex {

// One answer on its way to the owner thread. If the host cannot hand it
// over, or the queue has gone by the time it runs, the answer is dropped
// rather than sent to a window that is no longer there, or sent from the
// wrong thread. A page already told (its folder did not answer) has had
// its answer: the responder answers once.
class SerialWorkQueue::Delivery {
 public:
  Delivery(std::shared_ptr<Shared> shared, std::shared_ptr<Ticket> ticket, PreparedReply reply)
      : m_shared(std::move(shared)), m_ticket(std::move(ticket)), m_reply(std::move(reply)) {}
  Delivery(Delivery&&) noexcept = default;
  Delivery& operator=(Delivery&&) = delete;
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  ~Delivery() {
    if (m_ticket) m_ticket->responder.abandon();
  }

  void operator()() {
    if (m_shared->closed.load()) return m_ticket->responder.abandon();
    m_ticket->responder.deliver(std::move(m_reply));
  }

 private:
  std::shared_ptr<Shared> m_shared;
  std::shared_ptr<Ticket> m_ticket;
  PreparedReply m_reply;
};

SerialWorkQueue::SerialWorkQueue(PostToOwner post_to_owner, std::chrono::milliseconds stuck_after)
    : m_shared(std::make_shared<Shared>()),
      m_order([shared = m_shared](FileWork work, Responder responder, WorkKind kind, std::string place) {
        auto ticket = std::make_shared<Ticket>(Ticket{std::move(responder), kind, std::move(place)});
        pass_on(shared, Job{std::move(work), std::move(ticket), shared->page_generation.load()});
      }) {
  m_shared->post_to_owner = std::move(post_to_owner);
  m_watch = std::thread([shared = m_shared, stuck_after] { watch(shared, stuck_after); });
}

SerialWorkQueue::~SerialWorkQueue() {
  // A held call waits for input that settles on this thread, which is
  // closing the window: it can never start.
  m_order.abandon();

  // What the page asked is done before the program ends: a save under way
  // is finished, and so are those waiting, unless closing has told their
  // pages it could wait no longer. Past the patience, what still runs
  // ends with the process, as it would with a crash: the writer never
  // leaves a file half written.
  m_shared->page_generation.fetch_add(1);
  std::deque<Job> unstarted;
  {
    std::unique_lock lock(m_shared->mutex);
    if (!m_gave_up) {
      m_shared->finished.wait_for(lock, closing_patience, [this] { return m_shared->in_flight == 0; });
    }
    m_shared->closed.store(true);
    m_shared->stopping = true;
    for (auto& [place, lane] : m_shared->lanes) {
      for (Job& job : lane.queued) unstarted.push_back(std::move(job));
      lane.queued.clear();
    }
  }
  m_shared->stop.notify_all();
  m_watch.join();
  // The lanes' threads share the state rather than the queue: one still
  // running past the patience is left to end with the process.
  for (Job& job : unstarted) job.ticket->responder.abandon();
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
  for (const auto& ticket : m_shared->unanswered) {
    if (ticket->kind != WorkKind::writing) continue;
    if (std::ranges::find(places, ticket->place) == places.end()) places.push_back(ticket->place);
  }
  return places;
}

std::vector<std::string> SerialWorkQueue::give_up_waiting_saves() {
  std::vector<std::shared_ptr<Ticket>> saves;
  std::vector<std::string> places;
  {
    const std::lock_guard lock(m_shared->mutex);
    for (const auto& ticket : m_shared->unanswered) {
      if (ticket->kind != WorkKind::writing) continue;
      ticket->told = true;
      saves.push_back(ticket);
      if (std::ranges::find(places, ticket->place) == places.end()) places.push_back(ticket->place);
    }
  }
  for (const auto& ticket : saves) ticket->responder.answer(command_failure(unfinished_save_text(ticket->place)));
  m_gave_up = true;
  return places;
}

void SerialWorkQueue::pass_on(const std::shared_ptr<Shared>& shared, Job job) {
  const std::lock_guard lock(shared->mutex);
  const std::string place = job.ticket->place;
  Lane& lane = shared->lanes[place];
  if (job.ticket->kind == WorkKind::writing) ++lane.saves;
  shared->unanswered.push_back(job.ticket);
  lane.queued.push_back(std::move(job));
  ++shared->in_flight;
  if (lane.running) return;
  lane.running = true;
  std::thread([shared, place] { work_on(shared, place); }).detach();
}

void SerialWorkQueue::work_on(const std::shared_ptr<Shared>& shared, const std::string& place) {
  for (;;) {
    std::optional<Job> job;
    bool told = false;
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
      told = job->ticket->told;
    }
    // A save is never dropped: one sent as its page leaves still lands,
    // and so does one whose page was told its folder did not answer. The
    // reply is made ready here too (encoded, or moved aside for a
    // transfer), so that a large result costs the owner thread nothing.
    const WorkKind kind = job->ticket->kind;
    const bool wanted =
        kind == WorkKind::writing || (job->page_generation == shared->page_generation.load() && !told);
    PreparedReply reply = job->ticket->responder.prepare(wanted ? job->work() : command_failure(dropped_text));
    std::shared_ptr<Ticket> ticket = std::move(job->ticket);
    job.reset();  // whatever the work held is freed here, off the owner thread
    {
      // Under the lock: once the queue is closed, the host's poster may be
      // gone too, so it is not called any more.
      const std::lock_guard lock(shared->mutex);
      ticket->done = true;
      shared->unanswered.remove(ticket);
      if (kind == WorkKind::writing) --shared->lanes[place].saves;
      if (!shared->closed.load()) shared->post_to_owner(Delivery(shared, std::move(ticket), std::move(reply)));
      if (--shared->in_flight == 0) shared->finished.notify_all();
    }
  }  // an answer that could not be handed over is dropped here, outside the lock
}

// Looks now and then for calls left unanswered past the bound, and has
// the owner thread tell their pages.
void SerialWorkQueue::watch(const std::shared_ptr<Shared>& shared, std::chrono::milliseconds stuck_after) {
  const auto every = std::clamp(stuck_after / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(stuck_after);
  std::unique_lock lock(shared->mutex);
  while (!shared->stop.wait_for(lock, every, [&] { return shared->stopping; })) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<Ticket>> stuck;
    for (const auto& ticket : shared->unanswered) {
      if (ticket->told || now - ticket->made < stuck_after) continue;
      ticket->told = true;
      stuck.push_back(ticket);
    }
    if (stuck.empty() || shared->closed.load()) continue;
    shared->post_to_owner([stuck = std::move(stuck), waited] {
      for (const auto& ticket : stuck) {
        ticket->responder.answer(command_failure(stuck_call_text(ticket->place, ticket->kind, waited)));
      }
    });
  }
}

}  // namespace brindlex
