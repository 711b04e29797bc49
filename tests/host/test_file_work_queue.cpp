// The file queue runs calls one after another in arrival order, answers
// on the main thread, and drops the calls still waiting when their page
// has gone.
#include "host/file_work_queue.hpp"

#include "replies.hpp"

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
              }));
  }
  iterate_until([&] { return answered.size() == 3; });
  EXPECT_EQ(ran, (std::vector<std::string>{"écrire", "lire", "lister"}));
  EXPECT_EQ(answered, ran);
  EXPECT_FALSE(answered_elsewhere);
}

TEST(FileWorkQueue, DropsWhatWasWaitingWhenThePageLeaves) {
  FileWorkQueue queue;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  int ran = 0;
  std::vector<CommandResult> answers;
  queue.run([&started, released] { started.set_value(); released.wait(); return CommandResult("en cours"); },
            responder_into([&](CommandResult result) { answers.push_back(std::move(result)); }));
  for (int i = 0; i < 5; ++i) {
    queue.run([&ran] { ++ran; return CommandResult(nullptr); },
              responder_into([&](CommandResult result) { answers.push_back(std::move(result)); }));
  }
  started.get_future().wait();  // the first call is running, the others wait
  queue.drop_waiting_work();
  release.set_value();
  iterate_until([&] { return answers.size() == 6; });

  ASSERT_EQ(answers.size(), 6u) << "every call is answered, run or not";
  EXPECT_EQ(*answers[0], "en cours") << "a call already running finishes";
  for (std::size_t i = 1; i < answers.size(); ++i) {
    ASSERT_FALSE(answers[i]);
    EXPECT_EQ(answers[i].error(), FileWorkQueue::dropped_text);
  }
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace brindlex::host
