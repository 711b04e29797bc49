#include "work_queues/page_call_order.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arriving_input.hpp"

namespace brindlex {
namespace {

using testing::ArrivingInput;

// Records the calls passed on, by name, and every answer the page gets.
struct OrderProbe {
  Responder answer_to(std::string name) {
    return Responder([this, name](PreparedReply reply) { answers.push_back(name + " " + reply.text); });
  }
  void add(std::string name, WorkKind kind, std::shared_ptr<WorkInput> input = nullptr) {
    order.add([name] { return CommandResult(name); }, answer_to(name), kind, std::move(input));
  }
  std::vector<std::string> passed;
  std::vector<std::string> answers;
  PageCallOrder order{[this](FileWork work, Responder responder, WorkKind, std::string) {
    passed.push_back(work()->get<std::string>());
    responder.answer(CommandResult(nullptr));
  }};
};

TEST(PageCallOrder, AWriteWaitingForItsContentHoldsThePagesLaterCallsOnly) {
  OrderProbe page;
  OrderProbe other_page;
  auto content = std::make_shared<ArrivingInput>();
  page.add("lire-avant", WorkKind::reading);
  page.add("ecrire", WorkKind::writing, content);
  page.add("lire-apres", WorkKind::reading);
  page.add("ecrire-apres", WorkKind::writing);
  other_page.add("autre", WorkKind::reading);

  EXPECT_EQ(page.passed, std::vector<std::string>{"lire-avant"});
  EXPECT_EQ(other_page.passed, std::vector<std::string>{"autre"});
  EXPECT_TRUE(page.order.holding());

  content->arrive();
  EXPECT_EQ(page.passed, (std::vector<std::string>{"lire-avant", "ecrire", "lire-apres", "ecrire-apres"}));
  EXPECT_FALSE(page.order.holding());
}

TEST(PageCallOrder, ContentAlreadyWholePassesTheWriteOnAtOnce) {
  OrderProbe page;
  auto content = std::make_shared<ArrivingInput>();
  content->arrive();
  page.add("ecrire", WorkKind::writing, content);
  EXPECT_EQ(page.passed, std::vector<std::string>{"ecrire"});
}

// Leaving answers the held reads at once; the writes wait for their turn,
// which comes when the content settles (the upload is abandoned then).
TEST(PageCallOrder, LeavingDropsTheHeldReadsAndKeepsTheWritesInOrder) {
  OrderProbe page;
  auto content = std::make_shared<ArrivingInput>();
  page.add("ecrire", WorkKind::writing, content);
  page.add("lire", WorkKind::reading);
  page.add("ecrire-apres", WorkKind::writing);

  page.order.page_left("quittée");
  EXPECT_EQ(page.answers, std::vector<std::string>{R"(lire 0"quittée")"});
  EXPECT_TRUE(page.passed.empty());

  content->arrive();
  EXPECT_EQ(page.passed, (std::vector<std::string>{"ecrire", "ecrire-apres"}));
}

// A window closed while content was still coming: its held call is still
// answered, once, and the late settling finds nothing to pass on.
TEST(PageCallOrder, ContentSettlingAfterThePageQueueHasGoneIsHarmless) {
  auto content = std::make_shared<ArrivingInput>();
  std::vector<std::string> answers;
  int passed = 0;
  {
    PageCallOrder order([&passed](FileWork, Responder, WorkKind, std::string) { ++passed; });
    order.add([] { return CommandResult(nullptr); },
              Responder([&answers](PreparedReply reply) { answers.push_back(reply.text); }), WorkKind::writing,
              content);
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].substr(0, 1), "0");
  content->arrive();
  EXPECT_EQ(passed, 0);
}

}  // namespace
}  // namespace brindlex
