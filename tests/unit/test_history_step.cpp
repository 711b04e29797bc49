#include "shell/history_step.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brindlex {
namespace {

TEST(HistoryStep, SkipsTheBuiltInPages) {
  struct Case {
    std::vector<std::string> entries;  // nearest first
    std::optional<std::size_t> steps;
  };
  const std::vector<Case> cases{
      {{"https://app.example/feuille/2", "https://app.example/"}, 1},
      {{"brindlex://localhost/", "https://app.example/"}, 2},
      {{"brindlex://localhost/erreur?x=1", "brindlex://localhost", "http://127.0.0.1:8080/a"}, 3},
      {{"BRINDLEX://LOCALHOST/"}, std::nullopt},
      {{"brindlex://localhost/"}, std::nullopt},
      {{}, std::nullopt},
      {{"https://id.example/login"}, 1},
      {{"about:blank"}, 1},
      {{"brindlex://other/", "https://app.example/"}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(history_steps(c.entries), c.steps) << (c.entries.empty() ? "(none)" : c.entries.front());
  }
}

}  // namespace
}  // namespace brindlex
