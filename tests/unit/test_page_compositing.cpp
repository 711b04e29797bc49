/*
 * Runs choose_page_compositing over a table of display facts. A choice by the user wins over
 * everything else; otherwise compositing is off when software rendering was asked for, when there
 * is no GPU, or when direct rendering is known to be missing.
 */
#include "shell/page_compositing.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

TEST(PageCompositing, OffOnlyWhereOpenGlCanOnlyBeDrawnByTheProcessor) {
  struct Case {
    const char* display;
    DisplayFacts facts;
    PageCompositing expected;
  };
  // Empty is not the same as false here: with a GPU, an empty direct-rendering fact keeps
  // engine_default, while false turns compositing off.
  constexpr auto no_x = std::nullopt;
  // Facts: the user chose, software asked for, a GPU there, direct rendering.
  const Case cases[] = {
      {"X server with direct rendering and a GPU", {false, false, true, true}, PageCompositing::engine_default},
      {"Wayland with a GPU", {false, false, true, no_x}, PageCompositing::engine_default},
      {"Xvfb or VNC on a machine with a GPU", {false, false, true, false}, PageCompositing::off},
      {"no GPU at all, X11", {false, false, false, false}, PageCompositing::off},
      {"no GPU at all, Wayland", {false, false, false, no_x}, PageCompositing::off},
      {"software renderer asked for", {false, true, true, true}, PageCompositing::off},
      {"the user chose, on a GPU", {true, false, true, true}, PageCompositing::engine_default},
      {"the user chose, without one", {true, true, false, false}, PageCompositing::engine_default},
  };
  for (const auto& [display, facts, expected] : cases) {
    EXPECT_EQ(choose_page_compositing(facts), expected) << display;
  }
}

}  // namespace
}  // namespace brindlex
