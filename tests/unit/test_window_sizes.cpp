/*
 * Runs fit_window_sizes over a table of screens, giving it a work area and a window frame and
 * comparing both resulting sizes.
 */
#include "shell/window_sizes.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

struct FitCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  Size work_area;
  Size frame;
  WindowSizes expected;
};

class WindowFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFit, KeepsTheWholeWindowInsideTheWorkArea) {
  const auto& c = GetParam();
  EXPECT_EQ(fit_window_sizes(c.work_area, c.frame), c.expected);
}

// Each side is capped at work area minus frame but never drops below 100: LaptopWithPanel gets 736
// - 30 = 706 high, while NoRoomAtAll has 38 by 0 left and still gets 100 by 100.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFit,
    ::testing::Values(
        FitCase{"RoomEnough", {1920, 1050}, {2, 30}, {{1280, 800}, {800, 600}}},
        FitCase{"FrameNotYetKnown", {1920, 1050}, {0, 0}, {{1280, 800}, {800, 600}}},
        FitCase{"JustEnough", {1282, 830}, {2, 30}, {{1280, 800}, {800, 600}}},
        FitCase{"LaptopWithPanel", {1366, 736}, {2, 30}, {{1280, 706}, {800, 600}}},
        // 1600×1000 at scale 2 is 800×500 logical pixels.
        FitCase{"DoubledSmallScreen", {800, 500}, {1, 12}, {{799, 488}, {799, 488}}},
        FitCase{"DoubledSmallScreenFrameUnknown", {800, 500}, {0, 0}, {{800, 500}, {800, 500}}},
        FitCase{"TallNarrow", {768, 1280}, {2, 30}, {{766, 800}, {766, 600}}},
        FitCase{"NoRoomAtAll", {40, 30}, {2, 30}, {{100, 100}, {100, 100}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex
