// The file queue runs calls one after another in arrival order, answers
// on the main thread, and drops the calls still waiting when their page
// has gone.
#include "host/gtk/bridge/file_work_queue.hpp"

#include "replies.hpp"

#include <atomic>
#include <chrono>
#include <future>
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

}  // namespace
}  // namespace brindlex::host
