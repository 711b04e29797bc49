/*
 * Checks how download_turn decides whether a download may ask now, must wait or is refused, with
 * one table row per situation.
 */
#include "shell/download_gate.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

struct GateCase {
  const char* name;
  DownloadStart start;
  DownloadTurn expected;
};

class DownloadGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(DownloadGate, OneDialogAtATimeAndNoneForAStrangerUnasked) {
  EXPECT_EQ(download_turn(GetParam().start), GetParam().expected);
}

// The three values of a start tell, in order, whether the application began it, whether a click
// did, and how many downloads are already in hand. With one in hand, the application waits after a
// click, {true, true, 1}, and is refused without one, {true, false, 1}.
INSTANTIATE_TEST_SUITE_P(
    Starts, DownloadGate,
    ::testing::Values(GateCase{"ApplicationExport", {true, false, 0}, DownloadTurn::ask_now},
                      GateCase{"ApplicationOnAClick", {true, true, 0}, DownloadTurn::ask_now},
                      GateCase{"StrangersLinkClicked", {false, true, 0}, DownloadTurn::ask_now},
                      GateCase{"StrangerUnasked", {false, false, 0}, DownloadTurn::refuse},
                      GateCase{"ApplicationBurst", {true, false, 1}, DownloadTurn::refuse},
                      GateCase{"ApplicationSecondClick", {true, true, 1}, DownloadTurn::wait},
                      GateCase{"ApplicationClicksPastTheLimit", {true, true, waiting_downloads_limit + 1},
                               DownloadTurn::refuse},
                      GateCase{"StrangerWhileAsking", {false, true, 1}, DownloadTurn::refuse}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex
