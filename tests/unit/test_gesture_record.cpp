/*
 * Checks which document, if any, a user's recent input speaks for. input() records the document
 * that got the input, stir() reports activity in a document, and asker() gives the document still
 * entitled to that input at a given time. A stranger's activity close to another document's input
 * cancels it. Times are passed in, so no test has to wait.
 */
#include "shell/gesture_record.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

using namespace std::chrono_literals;
using Clock = GestureRecord::Clock;

GestureRecord::Document document(std::string id, PageClass page) {
  return {std::move(id), page == PageClass::other ? "http://other.example" : "http://127.0.0.1:8080", {}, page};
}

TEST(GestureRecord, NothingStandsBeforeAnyInput) {
  const GestureRecord record;
  // PageClass::other is also the answer when there is no asker at all, so callers get the least
  // privileged class by default.
  EXPECT_EQ(record.asker_class(Clock::now()), PageClass::other);
}

TEST(GestureRecord, TheApplicationsOwnClickStandsForAWhile) {
  GestureRecord record;
  const auto click = Clock::now();
  record.input(document("app", PageClass::trusted_server), click);
  record.stir("app", PageClass::trusted_server, click + 1ms);  // its own focus, its own messages
  EXPECT_EQ(record.asker_class(click + 10ms), PageClass::trusted_server);
  EXPECT_EQ(record.asker(click + 10ms)->id, "app");
  // One millisecond past input_life the click no longer counts.
  EXPECT_EQ(record.asker_class(click + GestureRecord::input_life + 1ms), PageClass::other);
}

// The user leaves a stranger's frame for the application: the frame's
// `blur` handler runs inside that click.
TEST(GestureRecord, AStrangersCodeRunInsideTheClickBorrowsNothing) {
  GestureRecord record;
  const auto click = Clock::now();
  record.input(document("app", PageClass::trusted_server), click);
  record.stir("frame", PageClass::other, click + 1ms);
  EXPECT_FALSE(record.asker(click + 2ms));
  // Told just before the click, in whatever order the engine sent them.
  GestureRecord before;
  // Activity 100 ms before the click still cancels it, since the engine's events may arrive out of
  // order; 2 s before, as below, is too old to matter.
  before.stir("frame", PageClass::other, click - 100ms);
  before.input(document("app", PageClass::trusted_server), click);
  EXPECT_FALSE(before.asker(click + 2ms));
  // Long before: the next click stands.
  GestureRecord earlier;
  earlier.stir("frame", PageClass::other, click - 2s);
  earlier.input(document("app", PageClass::trusted_server), click);
  EXPECT_EQ(earlier.asker_class(click + 2ms), PageClass::trusted_server);
}

TEST(GestureRecord, AStrangersOwnClickStandsOnlyForTheStranger) {
  GestureRecord record;
  const auto click = Clock::now();
  record.stir("frame", PageClass::other, click - 10ms);  // its blur a moment before
  record.input(document("frame", PageClass::other), click);
  record.stir("frame", PageClass::other, click + 1ms);  // its own focus
  // The stranger's own activity, before or after, leaves its click standing, but the class stays
  // `other`. Only asker() shows the difference between this and no input.
  ASSERT_TRUE(record.asker(click + 2ms));
  EXPECT_EQ(record.asker(click + 2ms)->id, "frame");
  EXPECT_EQ(record.asker_class(click + 2ms), PageClass::other);
  record.stir("another", PageClass::other, click + 3ms);
  EXPECT_FALSE(record.asker(click + 4ms));
}

TEST(GestureRecord, ADocumentThatHasGoneTakesItsInputWithIt) {
  GestureRecord record;
  const auto click = Clock::now();
  record.input(document("help", PageClass::trusted_server), click);
  // Only the document that holds the input takes it away by leaving; another one's departure
  // changes nothing.
  record.gone("another");
  EXPECT_EQ(record.asker_class(click + 1ms), PageClass::trusted_server);
  record.gone("help");
  EXPECT_FALSE(record.asker(click + 2ms));
  record.input(document("app", PageClass::trusted_server), click + 3ms);
  record.clear();
  EXPECT_FALSE(record.asker(click + 4ms));
}

TEST(GestureRecord, KnowsWhetherAStrangerIsThere) {
  GestureRecord record;
  record.present(document("app", PageClass::trusted_server));
  EXPECT_FALSE(record.strangers_present());
  record.present(document("frame", PageClass::other));
  EXPECT_TRUE(record.strangers_present());
  // The record follows documents by id, so the stranger's departure leaves the application's
  // document present.
  record.gone("frame");
  EXPECT_FALSE(record.strangers_present());
  record.present(document("frame2", PageClass::other));
  record.clear();
  EXPECT_FALSE(record.strangers_present());
}

}  // namespace
}  // namespace brindlex
