#pragma once
// A file queue built on the standard library alone, for hosts without
// GLib. Calls go in lanes, one for each place (the folder a call is
// about): a lane takes its calls in the order they arrived, on a thread of
// its own while it has work, and lanes do not wait for each other, so a
// folder on a share that hangs holds up only its own calls. Every answer
// goes back to the thread that owns the window through the host's own way
// of posting there. Reads and listings still waiting when the page has
// gone are dropped unrun; writes always run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "work_queues/page_call_order.hpp"
#include "bridge/work_queue.hpp"

namespace brindlex {

class SerialWorkQueue final : public WorkQueue {
 public:
  // Hands a function to the thread that owns the window, to run there
  // later, never before it returns (on Windows, a posted message). It may
  // be called from the worker; what it cannot hand over it destroys.
  using PostToOwner = std::function<void(std::move_only_function<void()>)>;

  static constexpr std::chrono::milliseconds default_stuck_after{30000};

  // Made, used and destroyed on the thread that owns the window. A call
  // left unanswered past `stuck_after` is answered then with a French
  // failure naming its folder; its lane goes on when the folder answers.
  explicit SerialWorkQueue(PostToOwner post_to_owner, std::chrono::milliseconds stuck_after = default_stuck_after);
  // Waits for the calls queued and running, closing_patience at most,
  // unless give_up_waiting_saves() has told their pages already; their
  // answers are not delivered any more.
  ~SerialWorkQueue() override;
  SerialWorkQueue(const SerialWorkQueue&) = delete;
  SerialWorkQueue& operator=(const SerialWorkQueue&) = delete;

  void run(FileWork work, Responder responder, WorkKind kind, std::string place = {}) override;
  void run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind kind,
                 std::string place = {}) override;

  // The page has gone: the reads made before now and not yet started
  // answer dropped_text; the writes keep their place.
  void drop_waiting_work();

  // Calls queued, held behind an input, or running.
  bool busy() const;
  // The places of the saves queued or running, each once.
  std::vector<std::string> waiting_saves() const;
  // Closing waits no longer: each save not yet made is answered now with
  // unfinished_save_text, and the queue's end does not wait for them.
  // Answers their places.
  std::vector<std::string> give_up_waiting_saves();

  static constexpr const char* dropped_text = "La page a été quittée avant que la commande ne s'exécute";
  // How long the program, closing, waits for calls already made.
  static constexpr std::chrono::seconds closing_patience{60};

 private:
  // A call's answer. Its responder is used on the owner thread only.
  struct Ticket {
    Responder responder;
    WorkKind kind;
    std::string place;
    std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();
    // Under the shared mutex: the page has been told already (its folder
    // did not answer, or the program is closing); a read waiting is not
    // run any more.
    bool told = false;
    bool done = false;  // the work has ended
  };
  struct Job {
    FileWork work;
    std::shared_ptr<Ticket> ticket;
    unsigned page_generation;  // the page's departures counted when the call was made
  };
  struct Lane {
    std::deque<Job> queued;
    bool running = false;  // a thread is taking this lane's calls
    std::size_t saves = 0;  // queued or running
  };
  // Shared by the owner thread, the lanes' threads, the watch and the
  // answers on their way.
  struct Shared {
    PostToOwner post_to_owner;
    std::mutex mutex;
    std::condition_variable finished;  // the last job queued is done
    std::condition_variable stop;      // the watch must stop
    std::map<std::string, Lane> lanes;  // those with work
    std::list<std::shared_ptr<Ticket>> unanswered;  // queued or running
    std::size_t in_flight = 0;                      // queued or running
    bool stopping = false;
    std::atomic<unsigned> page_generation = 0;
    std::atomic<bool> closed = false;  // the queue has gone: answers are not delivered
  };
  class Delivery;

  static void pass_on(const std::shared_ptr<Shared>& shared, Job job);
  static void work_on(const std::shared_ptr<Shared>& shared, const std::string& place);
  static void watch(const std::shared_ptr<Shared>& shared, std::chrono::milliseconds stuck_after);

  std::shared_ptr<Shared> m_shared;
  // The calls held behind an input, in order; the owner thread's only.
  PageCallOrder m_order;
  bool m_gave_up = false;
  std::thread m_watch;
};

}  // namespace brindlex
