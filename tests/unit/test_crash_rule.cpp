/*
 * Checks what follows when the page's process stops. CrashRule chooses between reloading and
 * offering to reload, and crash_page and crash_report_line turn the cause and that choice into
 * text. Times are passed in, so no test has to wait.
 */
#include "shell/crash_rule.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

using namespace std::chrono_literals;
using Clock = CrashRule::Clock;

TEST(CrashRule, ReloadsUnlessTheLastCrashWasLessThanAMinuteAgo) {
  struct Step {
    std::chrono::seconds after;  // since the previous crash
    AfterCrash expected;
  };
  CrashRule rule;
  Clock::time_point now{};
  // The crashes fall at 0, 59, 89, 149, 210 and 211 s. The one at 89 s is more than a minute after
  // the last reload but 30 s after the previous crash, so it is only offered: every crash restarts
  // the minute. A gap of exactly 60 s reloads.
  for (const auto& [after, expected] : {Step{0s, AfterCrash::reload}, Step{59s, AfterCrash::offer_reload},
                                        Step{30s, AfterCrash::offer_reload}, Step{60s, AfterCrash::reload},
                                        Step{61s, AfterCrash::reload}, Step{1s, AfterCrash::offer_reload}}) {
    now += after;
    EXPECT_EQ(rule.on_crash(now), expected) << after.count() << " s after the previous crash";
  }
}

TEST(CrashPage, ReloadsByItselfOrOffersToReload) {
  const FailurePage first = crash_page(CrashCause::crashed, AfterCrash::reload, "http://127.0.0.1:8080/app");
  EXPECT_EQ(first.title, "La page s'est arrêtée");
  EXPECT_EQ(first.reason, "Le processus qui affiche la page s'est arrêté (plantage).");
  EXPECT_EQ(first.address, "http://127.0.0.1:8080/app");
  EXPECT_EQ(first.action, "Recharger");
  // ASSERT, because the next line dereferences the value.
  ASSERT_TRUE(first.retry_in);
  EXPECT_LE(*first.retry_in, 3);
  EXPECT_EQ(first.countdown, "Rechargement automatique dans");

  const FailurePage again = crash_page(CrashCause::memory_exceeded, AfterCrash::offer_reload, "http://h/");
  EXPECT_EQ(again.reason,
            "Le processus qui affiche la page s'est arrêté (mémoire dépassée). Il s'était déjà arrêté il y a moins "
            "d'une minute : la page n'est pas rechargée automatiquement.");
  EXPECT_EQ(again.action, "Recharger");
  EXPECT_FALSE(again.retry_in);
}

TEST(CrashReport, NamesTheCauseAndThePage) {
  EXPECT_EQ(crash_report_line(CrashCause::crashed, "http://h/app"),
            "brindlex-vellumory : le processus de la page s'est arrêté (plantage) sur http://h/app");
  // An empty address is replaced by words, so the line still ends in something readable.
  EXPECT_EQ(crash_report_line(CrashCause::ended_by_program, ""),
            "brindlex-vellumory : le processus de la page s'est arrêté (arrêt demandé par le programme) sur une page "
            "vide");
}

}  // namespace
}  // namespace brindlex
