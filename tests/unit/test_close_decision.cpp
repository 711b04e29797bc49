/*
 * Feeds CloseDecision tables of events and checks the Next step it returns for each. apply turns
 * an Event into the matching call, so a Sequence can describe a whole exchange between page, user
 * and signal as plain data. The steps of one sequence share one CloseDecision, so an expected
 * value depends on the steps before it. A last test reads the state queries instead of the
 * returned steps.
 */
#include "shell/close_decision.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "case_names.hpp"

namespace brindlex {
namespace {

using Next = CloseDecision::Next;

enum class Event { close_requested, page_allows, page_objects, page_silent, quit, stay, terminate };

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when an Event is added. The return after the switch only serves a value outside the enumeration.
Next apply(CloseDecision& decision, Event event) {
  switch (event) {
    case Event::close_requested: return decision.close_requested();
    case Event::page_allows: return decision.page_allows();
    case Event::page_objects: return decision.page_objects();
    case Event::page_silent: return decision.page_silent();
    case Event::quit: return decision.user_answered(true);
    case Event::stay: return decision.user_answered(false);
    case Event::terminate: return decision.terminate();
  }
  return Next::nothing;
}

struct Sequence {
  const char* name;
  std::vector<std::pair<Event, Next>> steps;
};

class CloseDecisionSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(CloseDecisionSequence, ClosesOnlyWhenThePageOrTheUserAgrees) {
  CloseDecision decision;
  int step = 0;
  for (const auto& [event, expected] : GetParam().steps) {
    // EXPECT lets the remaining steps run after a mismatch. Later steps build on the same state,
    // so the first reported step, counted from 0, is the one to look at.
    EXPECT_EQ(apply(decision, event), expected) << "step " << step;
    ++step;
  }
}

using enum Event;
// The lambda turns each name into part of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , CloseDecisionSequence,
    ::testing::Values(
        Sequence{"PageWithoutHandlerCloses", {{close_requested, Next::ask_page}, {page_allows, Next::close}}},
        Sequence{"UserStaysThenQuits",
                 {{close_requested, Next::ask_page},
                  {page_objects, Next::ask_user},
                  {stay, Next::nothing},
                  {close_requested, Next::ask_page},
                  {page_objects, Next::ask_user},
                  {quit, Next::close}}},
        Sequence{"SilentPageCannotKeepTheWindow",
                 {{close_requested, Next::ask_page}, {page_silent, Next::ask_user}, {quit, Next::close}}},
        Sequence{"LateObjectionAfterTheQuestionIsIgnored",
                 {{close_requested, Next::ask_page},
                  {page_silent, Next::ask_user},
                  {page_objects, Next::nothing},
                  {stay, Next::nothing}}},
        Sequence{"LateConsentWhileAskingCloses",
                 {{close_requested, Next::ask_page}, {page_silent, Next::ask_user}, {page_allows, Next::close}}},
        Sequence{"RepeatedRequestsAskOnce",
                 {{close_requested, Next::ask_page},
                  {close_requested, Next::nothing},
                  {page_objects, Next::ask_user},
                  {close_requested, Next::nothing}}},
        Sequence{"PageScriptAloneNeverCloses",
                 {{page_allows, Next::nothing}, {page_objects, Next::nothing}, {page_silent, Next::nothing}}},
        Sequence{"AnswersOutsideAQuestionCountForNothing", {{quit, Next::nothing}, {stay, Next::nothing}}},
        Sequence{"SignalClosesWithoutAsking", {{terminate, Next::close}, {close_requested, Next::nothing}}},
        Sequence{"SignalWhileAskingCloses",
                 {{close_requested, Next::ask_page},
                  {page_objects, Next::ask_user},
                  {terminate, Next::close},
                  {stay, Next::nothing},
                  {terminate, Next::nothing}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The order matters: the answer leads to closing only because the two earlier calls have brought
// the decision to the user's question. On a fresh object the same answer gives Next::nothing.
TEST(CloseDecision, TellsWhereItStands) {
  CloseDecision decision;
  decision.close_requested();
  EXPECT_TRUE(decision.asking_page());
  decision.page_objects();
  EXPECT_TRUE(decision.asking_user());
  decision.user_answered(true);
  EXPECT_TRUE(decision.closing());
}

}  // namespace
}  // namespace brindlex
