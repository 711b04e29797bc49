#include "host/webview2/bridge/owner_thread_post.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace brindlex::windows {
namespace {

using namespace std::chrono_literals;

// Turns this thread's message loop until `done`, ten seconds at most.
template <typename Done>
bool pump_until(Done done) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// Runs the messages already in this thread's queue.
void pump_waiting() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A task that notes where it ran; its witness tells when it is destroyed.
struct Probe {
  std::atomic<bool> ran = false;
  std::thread::id ran_on;
  std::shared_ptr<int> witness = std::make_shared<int>(0);

  OwnerThreadPost::Task task() {
    return [this, keep = witness] {
      ran_on = std::this_thread::get_id();
      ran.store(true);
    };
  }
  bool destroyed() const { return witness.use_count() == 1; }
};

TEST(OwnerThreadPost, APostFromAnotherThreadRunsOnTheOwnerThreadWhenItsLoopTurns) {
  OwnerThreadPost post;
  Probe probe;
  std::thread([&] { post.post(probe.task()); }).join();
  EXPECT_FALSE(probe.ran.load());  // handed over, not run where it was posted

  ASSERT_TRUE(pump_until([&] { return probe.ran.load(); }));
  EXPECT_EQ(probe.ran_on, std::this_thread::get_id());
  EXPECT_TRUE(probe.destroyed());
}

TEST(OwnerThreadPost, TasksPostedFromManyThreadsAllRunOnTheOwnerThread) {
  OwnerThreadPost post;
  constexpr int posts = 64;
  std::atomic<int> ran = 0;
  std::atomic<int> elsewhere = 0;
  const auto owner = std::this_thread::get_id();
  {
    std::jthread posters[4];
    for (auto& poster : posters) {
      poster = std::jthread([&, send = post.poster()] {
        for (int i = 0; i < posts / 4; ++i) {
          send([&] {
            if (std::this_thread::get_id() != owner) elsewhere.fetch_add(1);
            ran.fetch_add(1);
          });
        }
      });
    }
  }
  ASSERT_TRUE(pump_until([&] { return ran.load() == posts; }));
  EXPECT_EQ(elsewhere.load(), 0);
}

// After the poster goes, a post is destroyed at once, unrun; so are the
// posts it had not run yet.
TEST(OwnerThreadPost, PostsThatOutliveThePosterAreDestroyedUnrun) {
  std::optional<OwnerThreadPost> post(std::in_place);
  const auto send = post->poster();
  Probe waiting;
  send(waiting.task());
  EXPECT_FALSE(waiting.destroyed());
  post.reset();
  EXPECT_TRUE(waiting.destroyed());

  Probe late;
  std::thread([&] { send(late.task()); }).join();
  EXPECT_TRUE(late.destroyed());
  pump_waiting();
  EXPECT_FALSE(waiting.ran.load());
  EXPECT_FALSE(late.ran.load());
}

}  // namespace
}  // namespace brindlex::windows
