// The file queue runs calls one after another in arrival order, answers
// on the main thread, and drops the calls still waiting when their page
// has gone.
#include "host/gtk/bridge/file_work_queue.hpp"

#include "replies.hpp"
#include "watchdog.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace brindlex::host {
namespace {

// A responder that hands the result it answers to `take`.
template <typename Take>
Responder responder_into(Take take) {
  return Responder([take = std::move(take)](PreparedReply reply) mutable { take(testing::result_of_reply(reply)); });
}

// Runs `then` from a later turn of the main context.
void run_later(std::function<void()> then) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(then)), +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Runs the main context until `done` holds or ten seconds pass.
template <typename Done>
void iterate_until(Done done) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
}

TEST(FileWorkQueue, KeepsArrivalOrderAndAnswersOnTheMainThread) {
  FileWorkQueue queue;
  std::vector<std::string> ran;  // written by the worker only, read after every answer
  std::vector<std::string> answered;
  const std::thread::id main_thread = std::this_thread::get_id();
  bool answered_elsewhere = false;
  for (const char* name : {"écrire", "lire", "lister"}) {
    queue.run([&ran, name] { ran.emplace_back(name); return CommandResult(name); },
              responder_into([&, main_thread](CommandResult result) {
                answered_elsewhere |= std::this_thread::get_id() != main_thread;
                answered.push_back(result ? result->get<std::string>() : result.error());
              }),
              WorkKind::reading);
  }
  iterate_until([&] { return answered.size() == 3; });
  EXPECT_EQ(ran, (std::vector<std::string>{"écrire", "lire", "lister"}));
  EXPECT_EQ(answered, ran);
  EXPECT_FALSE(answered_elsewhere);
}

// Reads and listings still waiting when their page leaves are dropped;
// writes run all the same.
TEST(FileWorkQueue, DropsTheReadsThatWereWaitingWhenThePageLeavesButNotTheWrites) {
  FileWorkQueue queue;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  std::vector<std::string> ran;  // by the worker only, read after every answer
  std::vector<CommandResult> answers;
  const auto answer = [&] { return responder_into([&](CommandResult result) { answers.push_back(std::move(result)); }); };
  queue.run([&started, released] { started.set_value(); released.wait(); return CommandResult("en cours"); },
            answer(), WorkKind::reading);
  for (const auto& [name, kind] : {std::pair{"lire", WorkKind::reading}, std::pair{"écrire", WorkKind::writing},
                                   std::pair{"lister", WorkKind::reading}, std::pair{"associer", WorkKind::writing}}) {
    queue.run([&ran, name] { ran.emplace_back(name); return CommandResult(name); }, answer(), kind);
  }
  started.get_future().wait();  // the first call is running, the others wait
  queue.drop_waiting_work();
  release.set_value();
  iterate_until([&] { return answers.size() == 5; });

  ASSERT_EQ(answers.size(), 5u) << "every call is answered, run or not";
  EXPECT_EQ(*answers[0], "en cours") << "a call already running finishes";
  EXPECT_EQ(answers[1].error(), FileWorkQueue::dropped_text);
  EXPECT_EQ(*answers[2], "écrire");
  EXPECT_EQ(answers[3].error(), FileWorkQueue::dropped_text);
  EXPECT_EQ(*answers[4], "associer");
  EXPECT_EQ(ran, (std::vector<std::string>{"écrire", "associer"}));
}

// A call that outlasts the quick wait is answered from the main loop, and
// only there: never by the worker, even while the main loop is not running.
TEST(FileWorkQueue, AnswersASlowCallOnlyFromTheMainLoop) {
  FileWorkQueue queue;
  std::atomic<bool> done = false;
  std::vector<CommandResult> answers;
  queue.run([&done] {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              done = true;
              return CommandResult("lent");
            },
            responder_into([&](CommandResult result) { answers.push_back(std::move(result)); }), WorkKind::reading);
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(answers.empty()) << "answered on the worker thread";
  iterate_until([&] { return !answers.empty(); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(*answers[0], "lent");
}

// A page sends each call as the last is answered, to one folder and then
// across many: the thread that watches for more work takes each next call,
// its own lane's or a new lane's, and every call runs once, in order.
TEST(FileWorkQueue, CallsSentOneAfterAnotherAcrossFoldersAreEachAnswered) {
  const testing::Watchdog watchdog;
  FileWorkQueue queue;
  constexpr int calls = 400;
  std::mutex mutex;
  std::vector<int> ran;
  std::vector<int> answered;
  std::function<void(int)> send = [&](int index) {
    const std::string place = index < calls / 2 ? "/un/dossier" : "/dossier/" + std::to_string(index % 7);
    queue.run([&, index] {
                const std::lock_guard lock(mutex);
                ran.push_back(index);
                return CommandResult(index);
              },
              responder_into([&, index](CommandResult result) {
                answered.push_back(result ? result->get<int>() : -1);
                // From a later turn of the main loop, as an answer reaches a page.
                if (index + 1 < calls) run_later([&send, index] { send(index + 1); });
              }),
              WorkKind::reading, place);
  };
  send(0);
  iterate_until([&] { return answered.size() == calls; });
  std::vector<int> expected(calls);
  for (int index = 0; index < calls; ++index) expected[index] = index;
  EXPECT_EQ(answered, expected);
  const std::lock_guard lock(mutex);
  EXPECT_EQ(ran, expected);
}

// Closing waits for what the pages asked: the save under way, and the one
// after it, are done before the queue has gone.
TEST(FileWorkQueue, FinishesItsCallsBeforeItGoes) {
  std::vector<std::string> ran;
  {
    FileWorkQueue queue;
    for (const char* name : {"écrire", "écrire encore"}) {
      queue.run([&ran, name] {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  ran.emplace_back(name);
                  return CommandResult(nullptr);
                },
                responder_into([](CommandResult) {}), WorkKind::writing);
    }
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"écrire", "écrire encore"}));
}

// A stand-in for a network share that has stopped answering: its calls
// block until released.
class DeadShare {
 public:
  static constexpr const char* place = "/mnt/partage";

  FileWork call(std::string name) {
    return [this, name = std::move(name)] {
      m_started.set_value();
      m_released.wait();
      return CommandResult(name);
    };
  }
  void wait_until_blocked() { m_started_future.wait(); }
  void release() { m_release.set_value(); }

 private:
  std::promise<void> m_started;
  std::future<void> m_started_future = m_started.get_future();
  std::promise<void> m_release;
  std::shared_future<void> m_released = m_release.get_future().share();
};

// A save to a local folder is made and answered while a call on a dead
// share blocks; the calls on that share are told, after the bound, that
// their folder does not answer; once it does, its lane goes on: the save
// waiting there is made, the read is not run any more.
TEST(FileWorkQueue, OneStuckFolderHoldsUpOnlyItsOwnCalls) {
  FileWorkQueue queue(std::chrono::milliseconds(200));
  DeadShare share;
  std::map<std::string, CommandResult> answers;
  std::vector<std::string> ran;  // by the workers, read once they are done
  std::mutex ran_mutex;
  const auto answer_as = [&](std::string name) {
    return responder_into([&answers, name](CommandResult result) { answers.emplace(name, std::move(result)); });
  };
  const auto record = [&](std::string name) -> FileWork {
    return [&ran, &ran_mutex, name] {
      const std::lock_guard lock(ran_mutex);
      ran.push_back(name);
      return CommandResult(name);
    };
  };

  queue.run(share.call("bloqué"), answer_as("bloqué"), WorkKind::writing, DeadShare::place);
  share.wait_until_blocked();
  queue.run(record("après, même dossier"), answer_as("après, même dossier"), WorkKind::writing, DeadShare::place);
  queue.run(record("lecture, même dossier"), answer_as("lecture, même dossier"), WorkKind::reading, DeadShare::place);
  queue.run(record("local"), answer_as("local"), WorkKind::writing, "/home/moi/documents");

  iterate_until([&] { return answers.contains("local"); });
  ASSERT_TRUE(answers.contains("local")) << "the local save waited for the dead share";
  EXPECT_EQ(*answers.at("local"), "local");
  EXPECT_EQ(queue.waiting_saves(), std::vector<std::string>{DeadShare::place});

  iterate_until([&] { return answers.size() == 4; });
  ASSERT_EQ(answers.size(), 4u) << "a call on the dead share was never answered";
  EXPECT_EQ(answers.at("bloqué").error(),
            stuck_call_text(DeadShare::place, WorkKind::writing, std::chrono::seconds(0)));
  EXPECT_EQ(answers.at("après, même dossier").error(),
            stuck_call_text(DeadShare::place, WorkKind::writing, std::chrono::seconds(0)));
  EXPECT_EQ(answers.at("lecture, même dossier").error(),
            stuck_call_text(DeadShare::place, WorkKind::reading, std::chrono::seconds(0)));

  share.release();
  iterate_until([&] { return !queue.busy(); });
  EXPECT_FALSE(queue.busy());
  const std::lock_guard lock(ran_mutex);
  EXPECT_EQ(ran, (std::vector<std::string>{"local", "après, même dossier"}));
}

// Closing while a share hangs: the window can say which folder the saves
// wait for; when it can wait no longer, each page is told its save was
// not made, and the queue's end does not wait for them again.
TEST(FileWorkQueue, ClosingWhileAFolderHangsTellsEachSaveNotMade) {
  DeadShare share;
  std::vector<CommandResult> answers;
  {
    // Ends the test if the queue's end waits for the closing patience.
    const testing::Watchdog watchdog(30);
    FileWorkQueue queue;
    for (int i = 0; i < 2; ++i) {
      queue.run(share.call("enregistrement"),
                responder_into([&answers](CommandResult result) { answers.push_back(std::move(result)); }),
                WorkKind::writing, DeadShare::place);
    }
    share.wait_until_blocked();
    EXPECT_TRUE(queue.busy());
    EXPECT_EQ(queue.waiting_saves(), std::vector<std::string>{DeadShare::place});

    EXPECT_EQ(queue.give_up_waiting_saves(), std::vector<std::string>{DeadShare::place});
    ASSERT_EQ(answers.size(), 2u);
    for (const CommandResult& answer : answers) EXPECT_EQ(answer.error(), unfinished_save_text(DeadShare::place));
  }
  share.release();
  // The call still running ends on its own; its leftovers are freed here.
  const gint64 until = g_get_monotonic_time() + G_USEC_PER_SEC / 5;
  while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace
}  // namespace brindlex::host
