/*
 * Drives the page's event calls through run_event_operation, as the page would, and PageEvents
 * directly, as the program would. Both routes meet in one PageEvents object, whose sink records
 * each delivered message, so a test can tell a call that succeeded from one that reached the page.
 */
#include "operations/page_events.hpp"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "replies.hpp"

namespace brindlex {
namespace {

using nlohmann::json;

class Events : public ::testing::Test {
 protected:
  // The responder writes into a local, so the answer has to come before this returns; without one,
  // the caller sees a failure instead of an empty optional.
  CommandResult run(std::string_view name, const json& arguments) {
    std::optional<CommandResult> result;
    Responder responder([&](PreparedReply reply) { result = testing::result_of_reply(reply.text); });
    EXPECT_TRUE(run_event_operation(name, CallArguments(arguments), m_events, responder));
    return result.value_or(command_failure("(pas de réponse)"));
  }

  // Declared before m_events, whose sink writes into it, so that it is built first and destroyed
  // last.
  std::vector<json> m_delivered;
  PageEvents m_events{[this](const json& message) { m_delivered.push_back(message); }};
};

TEST_F(Events, OnlyWhatThePageListensForReachesIt) {
  const auto id = run("host:event|listen", {{"event", "app:ping"}});
  ASSERT_TRUE(id.has_value());
  m_events.emit("app:other", 1);
  ASSERT_TRUE(run("host:event|emit", {{"event", "app:ping"}, {"payload", {{"n", 2}}}}));
  // One message only: "app:other" had no listener and was dropped. The payload arrives unchanged,
  // here {"n": 2}.
  EXPECT_EQ(m_delivered, (std::vector<json>{{{"event", "app:ping"}, {"payload", {{"n", 2}}}}}));

  ASSERT_TRUE(run("host:event|unlisten", {{"id", *id}}));
  m_events.emit("app:ping", 3);
  EXPECT_EQ(m_delivered.size(), 1u);
}

TEST_F(Events, ANewDocumentStartsWithoutTheOldOnesListeners) {
  run("host:event|listen", {{"event", "app:ping"}});
  m_events.forget_listeners();
  m_events.emit("app:ping", nullptr);
  EXPECT_TRUE(m_delivered.empty());
}

TEST_F(Events, EmittingToAnotherWindowReachesNobody) {
  run("host:event|listen", {{"event", "app:ping"}});
  // Another target still gets a null success, not an error, so only m_delivered shows that nothing
  // was sent.
  EXPECT_EQ(run("host:event|emit_to", {{"target", "autre"}, {"event", "app:ping"}}), CommandResult(nullptr));
  EXPECT_TRUE(m_delivered.empty());
  EXPECT_EQ(run("host:event|emit_to", {{"target", "main"}, {"event", "app:ping"}}), CommandResult(nullptr));
  EXPECT_EQ(m_delivered.size(), 1u);
}

TEST_F(Events, ArgumentsAreCheckedAndOtherNamesAreNotEvents) {
  EXPECT_FALSE(run("host:event|listen", {{"event", 3}}).has_value());
  EXPECT_FALSE(run("host:event|unlisten", {{"id", -1}}).has_value());
  Responder untouched([](PreparedReply) {});
  // False means the name was not handled, and the responder is still the caller's to finish.
  EXPECT_FALSE(run_event_operation("host:menu|new", CallArguments(json::object()), m_events, untouched));
  untouched.abandon();
}

}  // namespace
}  // namespace brindlex
