#include "work_queues/serial_work_queue.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "arriving_input.hpp"

#include "replies.hpp"
#include "watchdog.hpp"

namespace brindlex {
namespace {

using namespace std::chrono_literals;
using testing::result_of_reply;

constexpr auto patience = 10s;

// The owner thread's message loop, as the test plays it: what the queue
// posts waits here until the test runs it.
class Mailbox {
 public:
  SerialWorkQueue::PostToOwner poster() {
    return [this](std::move_only_function<void()> task) {
      {
        const std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(task));
      }
      m_arrived.notify_all();
    };
  }

  // Waits for `count` posts in all, then runs those not run yet.
  bool run_when(std::size_t count) {
    std::deque<std::move_only_function<void()>> posted;
    {
      std::unique_lock lock(m_mutex);
      if (!m_arrived.wait_for(lock, patience, [&] { return m_total + m_posted.size() >= count; })) return false;
      m_total += m_posted.size();
      posted = std::exchange(m_posted, {});
    }
    for (auto& task : posted) task();
    return true;
  }

  std::size_t waiting() {
    const std::lock_guard lock(m_mutex);
    return m_posted.size();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::deque<std::move_only_function<void()>> m_posted;
  std::size_t m_total = 0;  // posts already run
};

// Holds a job on the worker until the test lets it go.
class Gate {
 public:
  void open() {
    {
      const std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

using testing::ArrivingInput;

struct Answer {
  std::string name;
  CommandResult result;
  std::thread::id thread;
};

// A queue whose jobs record their names as they run, and whose answers
// are recorded by name with the thread they came on.
class QueueProbe {
 public:
  FileWork work(std::string name, Gate* gate = nullptr, Gate* started = nullptr) {
    return [this, name, gate, started] {
      if (started != nullptr) started->open();
      if (gate != nullptr) gate->wait();
      const std::lock_guard lock(m_mutex);
      m_ran.push_back(name);
      m_worker = std::this_thread::get_id();
      return CommandResult(name);
    };
  }
  Responder answer_to(std::string name) {
    return Responder([this, name](PreparedReply reply) {
      answers.push_back({name, result_of_reply(reply), std::this_thread::get_id()});
    });
  }
  void run(const std::string& name, WorkKind kind) { queue->run(work(name), answer_to(name), kind); }
  // A save named "bloqué" to /mnt/partage, running and held at `share`
  // (a share that no longer answers) by the time this returns.
  void start_stuck_save(Gate& share) {
    queue->run(work("bloqué", &share, &m_stuck_save_started), answer_to("bloqué"), WorkKind::writing,
               "/mnt/partage");
    m_stuck_save_started.wait();
  }

  std::vector<std::string> ran() {
    const std::lock_guard lock(m_mutex);
    return m_ran;
  }
  std::thread::id worker() {
    const std::lock_guard lock(m_mutex);
    return m_worker;
  }
  std::vector<std::string> answer_names() const {
    std::vector<std::string> names;
    for (const Answer& answer : answers) names.push_back(answer.name);
    return names;
  }
  const Answer* answer(const std::string& name) const {
    for (const Answer& answer : answers) {
      if (answer.name == name) return &answer;
    }
    return nullptr;
  }

  Mailbox mailbox;
  std::vector<Answer> answers;  // the test thread's only

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_ran;
  std::thread::id m_worker;
  Gate m_stuck_save_started;  // outlives the queue, whose job opens it

 public:
  // Last, so that it goes first: its jobs write into the probe.
  std::optional<SerialWorkQueue> queue{std::in_place, mailbox.poster()};
};

const CommandResult dropped = command_failure(SerialWorkQueue::dropped_text);

TEST(SerialWorkQueue, RunsReadsAndWritesInTheOrderTheyCame) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  const std::vector<std::pair<std::string, WorkKind>> calls = {
      {"ecrire-1", WorkKind::writing}, {"lire-1", WorkKind::reading}, {"ecrire-2", WorkKind::writing},
      {"lire-2", WorkKind::reading},   {"lire-3", WorkKind::reading}, {"ecrire-3", WorkKind::writing},
  };
  std::vector<std::string> names;
  for (const auto& [name, kind] : calls) {
    probe.run(name, kind);
    names.push_back(name);
  }
  ASSERT_TRUE(probe.mailbox.run_when(calls.size()));
  EXPECT_EQ(probe.ran(), names);
  EXPECT_EQ(probe.answer_names(), names);
  for (const Answer& answer : probe.answers) EXPECT_EQ(answer.result, CommandResult(answer.name));
}

// A call blocked on a share that no longer answers (the gate stands in
// for it) holds up the calls of its own folder only: a save to another
// folder is made and answered meanwhile, and the window can say which
// folder the remaining saves wait for.
TEST(SerialWorkQueue, OneStuckFolderHoldsUpOnlyItsOwnCalls) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  Gate share;
  probe.start_stuck_save(share);
  probe.queue->run(probe.work("après"), probe.answer_to("après"), WorkKind::writing, "/mnt/partage");
  probe.queue->run(probe.work("local"), probe.answer_to("local"), WorkKind::writing, "/home/moi");

  const bool answered = probe.mailbox.run_when(1);
  EXPECT_TRUE(answered) << "the local save waited for the share";
  EXPECT_EQ(probe.answer_names(), std::vector<std::string>{"local"});
  EXPECT_EQ(probe.queue->waiting_saves(), std::vector<std::string>{"/mnt/partage"});

  share.open();
  ASSERT_TRUE(probe.mailbox.run_when(3));
  EXPECT_EQ(probe.answer_names(), (std::vector<std::string>{"local", "bloqué", "après"}));
  EXPECT_EQ(probe.ran(), (std::vector<std::string>{"local", "bloqué", "après"}));
}

// Past the bound, the calls on a folder that does not answer are told so,
// a read and a save alike; the save is still made once the folder answers.
TEST(SerialWorkQueue, CallsLeftUnansweredPastTheBoundAreToldTheirFolderDoesNotAnswer) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  probe.queue.reset();
  probe.queue.emplace(probe.mailbox.poster(), 200ms);
  Gate share;
  probe.start_stuck_save(share);
  probe.queue->run(probe.work("lecture"), probe.answer_to("lecture"), WorkKind::reading, "/mnt/partage");

  const bool told = probe.mailbox.run_when(1);
  const bool told_both = told && (probe.answers.size() == 2 || probe.mailbox.run_when(2));
  share.open();
  ASSERT_TRUE(told_both);
  const auto failure_of = [&probe](const std::string& name) {
    const Answer* answer = probe.answer(name);
    return answer != nullptr && !answer->result ? answer->result.error() : std::string("(no failure)");
  };
  EXPECT_EQ(failure_of("bloqué"), stuck_call_text("/mnt/partage", WorkKind::writing, 0s));
  EXPECT_EQ(failure_of("lecture"), stuck_call_text("/mnt/partage", WorkKind::reading, 0s));
  probe.queue.reset();
  EXPECT_EQ(probe.ran(), std::vector<std::string>{"bloqué"}) << "the save is made, the read not run any more";
  EXPECT_EQ(probe.answers.size(), 2u) << "a page is answered once";
}

// Closing while a folder hangs: each page is told its save was not made,
// and the queue's end does not wait for them again.
TEST(SerialWorkQueue, ClosingWhileAFolderHangsTellsEachSaveNotMade) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  Gate share;
  probe.start_stuck_save(share);
  probe.queue->run(probe.work("après"), probe.answer_to("après"), WorkKind::writing, "/mnt/partage");

  EXPECT_EQ(probe.queue->give_up_waiting_saves(), std::vector<std::string>{"/mnt/partage"});
  ASSERT_EQ(probe.answers.size(), 2u);
  for (const Answer& answer : probe.answers) EXPECT_EQ(answer.result.error(), unfinished_save_text("/mnt/partage"));
  probe.queue.reset();  // within the watchdog's time, far less than the closing patience
  share.open();
  // The save still running ends on its own, before the probe goes.
  for (auto until = std::chrono::steady_clock::now() + patience;
       probe.ran().empty() && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(1ms);
  }
}

TEST(SerialWorkQueue, AnswersOnlyThroughThePostAndOnTheThreadThatRunsIt) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  // Started first, so that it never takes the id of a worker that has
  // ended: thread ids are reused.
  std::thread::id owner;
  Gate go;
  std::thread owner_thread([&] {
    owner = std::this_thread::get_id();
    go.wait();
    probe.mailbox.run_when(1);
  });
  probe.run("lire", WorkKind::reading);
  // Done and posted, but not yet run by the owner thread: not answered.
  for (auto until = std::chrono::steady_clock::now() + patience;
       probe.mailbox.waiting() == 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(probe.mailbox.waiting(), 1u);
  EXPECT_TRUE(probe.answers.empty());
  EXPECT_FALSE(probe.queue->busy());

  go.open();
  owner_thread.join();
  ASSERT_EQ(probe.answers.size(), 1u);
  EXPECT_EQ(probe.answers[0].thread, owner);
  EXPECT_NE(probe.answers[0].thread, probe.worker());
}

// A first job held on the worker keeps the later ones waiting while the
// page leaves.
TEST(SerialWorkQueue, LeavingDropsTheWaitingReadsAndRunsTheWrites) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  Gate gate;
  Gate started;
  probe.queue->run(probe.work("en-cours", &gate, &started), probe.answer_to("en-cours"), WorkKind::reading);
  started.wait();
  probe.run("lire-avant", WorkKind::reading);
  probe.run("ecrire-avant", WorkKind::writing);
  probe.run("lister-avant", WorkKind::reading);
  auto content = std::make_shared<ArrivingInput>();
  probe.queue->run_after(content, probe.work("lire-retenu"), probe.answer_to("lire-retenu"), WorkKind::reading);

  probe.queue->drop_waiting_work();
  probe.run("lire-apres", WorkKind::reading);
  EXPECT_TRUE(probe.queue->busy());
  gate.open();
  // The held read was answered as the page left; the others come by post.
  ASSERT_TRUE(probe.mailbox.run_when(5));

  struct Expected {
    const char* name;
    bool runs;
  };
  const Expected expected[] = {
      {"en-cours", true},      // already started
      {"lire-avant", false},   //
      {"ecrire-avant", true},  // a save still lands
      {"lister-avant", false},
      {"lire-retenu", false},  // answered even though its content never came
      {"lire-apres", true},    // the new page's
  };
  std::vector<std::string> ran;
  for (const Expected& call : expected) {
    const Answer* answer = probe.answer(call.name);
    ASSERT_NE(answer, nullptr) << call.name;
    EXPECT_EQ(answer->result, call.runs ? CommandResult(call.name) : dropped) << call.name;
    if (call.runs) ran.push_back(call.name);
  }
  EXPECT_EQ(probe.ran(), ran);

  content->arrive();  // too late: already answered
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(probe.mailbox.waiting(), 0u);
  EXPECT_EQ(probe.answers.size(), 6u);
}

TEST(SerialWorkQueue, AWorkAfterItsInputHoldsTheLaterCallsInOrder) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  auto content = std::make_shared<ArrivingInput>();
  probe.run("lire-avant", WorkKind::reading);
  probe.queue->run_after(content, probe.work("ecrire"), probe.answer_to("ecrire"), WorkKind::writing);
  probe.run("lire-apres", WorkKind::reading);
  probe.run("ecrire-apres", WorkKind::writing);

  ASSERT_TRUE(probe.mailbox.run_when(1));
  std::this_thread::sleep_for(20ms);  // room for a held call that wrongly ran
  EXPECT_EQ(probe.ran(), std::vector<std::string>{"lire-avant"});
  EXPECT_EQ(probe.mailbox.waiting(), 0u);
  EXPECT_TRUE(probe.queue->busy());

  content->arrive();
  ASSERT_TRUE(probe.mailbox.run_when(4));
  const std::vector<std::string> order = {"lire-avant", "ecrire", "lire-apres", "ecrire-apres"};
  EXPECT_EQ(probe.ran(), order);
  EXPECT_EQ(probe.answer_names(), order);
  EXPECT_FALSE(probe.queue->busy());
}

TEST(SerialWorkQueue, AnInputAlreadyWholeStartsTheWorkAtOnce) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  auto content = std::make_shared<ArrivingInput>();
  content->arrive();
  probe.queue->run_after(content, probe.work("ecrire"), probe.answer_to("ecrire"), WorkKind::writing);
  probe.run("lire", WorkKind::reading);
  ASSERT_TRUE(probe.mailbox.run_when(2));
  EXPECT_EQ(probe.answer_names(), (std::vector<std::string>{"ecrire", "lire"}));
}

// Closing waits for the save under way and for the saves behind it; the
// answers have no window to go to any more.
TEST(SerialWorkQueue, ClosingWaitsForTheWritesAndAbandonsTheirAnswers) {
  const testing::Watchdog watchdog;
  QueueProbe probe;
  Gate gate;
  Gate started;
  probe.queue->run(probe.work("ecrire", &gate, &started), probe.answer_to("ecrire"), WorkKind::writing);
  started.wait();
  probe.run("lire-derriere", WorkKind::reading);
  probe.run("ecrire-derriere", WorkKind::writing);
  auto content = std::make_shared<ArrivingInput>();
  probe.queue->run_after(content, probe.work("ecrire-retenu"), probe.answer_to("ecrire-retenu"), WorkKind::writing);

  std::jthread opener([&] {
    std::this_thread::sleep_for(50ms);
    gate.open();
  });
  probe.queue.reset();
  EXPECT_EQ(probe.ran(), (std::vector<std::string>{"ecrire", "ecrire-derriere"}));

  content->arrive();  // the queue has gone: nothing happens
  probe.mailbox.run_when(0);
  EXPECT_TRUE(probe.answers.empty());
}

}  // namespace
}  // namespace brindlex
