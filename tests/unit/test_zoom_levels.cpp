/*
 * Pins how zoom levels step between 0.3 and 3.0 and how they survive being written as text and
 * read back.
 */
#include "shell/zoom_levels.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

TEST(ZoomLevels, StepThroughTheBrowserLikeSteps) {
  struct Case {
    double from, in, out;
  };
  // 2/3 must count as the 0.67 step itself, or zooming in would stop at 0.67 instead of 0.8. 1.05
  // lies between steps and moves to its neighbours, while 0.1 and 5.0 land on the nearest end in
  // both directions.
  for (const auto& c : {Case{1.0, 1.1, 0.9}, Case{0.9, 1.0, 0.8}, Case{0.67, 0.8, 0.5}, Case{2.0 / 3.0, 0.8, 0.5},
                        Case{1.05, 1.1, 1.0}, Case{0.3, 0.5, 0.3}, Case{3.0, 3.0, 2.4}, Case{0.1, 0.3, 0.3},
                        Case{5.0, 3.0, 3.0}}) {
    EXPECT_DOUBLE_EQ(zoom_in(c.from), c.in) << c.from;
    EXPECT_DOUBLE_EQ(zoom_out(c.from), c.out) << c.from;
  }
}

TEST(ZoomLevels, GoesFromThirtyToThreeHundredPercent) {
  double level = default_zoom;
  // Calls made at the end of the range must leave the level there, so the count need only be large
  // enough to reach it.
  for (int i = 0; i < 30; ++i) level = zoom_in(level);
  EXPECT_DOUBLE_EQ(level, 3.0);
  for (int i = 0; i < 30; ++i) level = zoom_out(level);
  EXPECT_DOUBLE_EQ(level, 0.3);
}

TEST(ZoomLevels, StoredTextRoundTrips) {
  for (const double step : zoom_steps) {
    const auto read = parse_zoom_level(format_zoom_level(step));
    ASSERT_TRUE(read) << step;
    EXPECT_DOUBLE_EQ(*read, step);
  }
  EXPECT_EQ(format_zoom_level(1.1), "1.10\n");
}

TEST(ZoomLevels, ReadsOnlyAPlainNumberInRange) {
  struct Case {
    const char* text;
    std::optional<double> level;
  };
  // 0.29999 falls just under the range yet reads as 0.3, while 0.1 is refused, not clamped as in
  // stepping.
  for (const auto& c : {Case{"1.2", 1.2}, Case{" 1.5\r\n", 1.5}, Case{"2", 2.0}, Case{"0.30", 0.3},
                        Case{"0.29999", 0.3}, Case{"", std::nullopt}, Case{"abc", std::nullopt},
                        Case{"1.2x", std::nullopt}, Case{"0.1", std::nullopt}, Case{"3.5", std::nullopt},
                        Case{"-1", std::nullopt}, Case{"1e0", std::nullopt}, Case{"nan", std::nullopt},
                        Case{"1.2 1.3", std::nullopt}}) {
    const auto read = parse_zoom_level(c.text);
    EXPECT_EQ(read.has_value(), c.level.has_value()) << '"' << c.text << '"';
    if (read && c.level) {
      EXPECT_DOUBLE_EQ(*read, *c.level) << c.text;
    }
  }
}

}  // namespace
}  // namespace brindlex
