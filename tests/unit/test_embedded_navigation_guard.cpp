/*
 * Checks when the guard lets an address load, given whether it would fill the top window and which
 * address is shown now. The program's own pages need a pass from host_navigates, unless the shown
 * page is being reloaded at the top; the other origins tried go through.
 */
#include "host/webview2/engine/embedded_navigation_guard.hpp"

#include <gtest/gtest.h>

namespace brindlex::windows {
namespace {

constexpr const char* server = "https://tableur.example/app";
constexpr const char* failure = "brindlex://localhost/failure.html?page=0123abcd";

TEST(EmbeddedNavigationGuard, OnlyTheHostTakesTheTopToTheProgramsPages) {
  EmbeddedNavigationGuard guard;
  // The server's page, or one of its frames, sending the window to the
  // loader or to a failure page it guessed.
  EXPECT_FALSE(guard.allows("brindlex://localhost/", true, server));
  EXPECT_FALSE(guard.allows(failure, true, server));
  EXPECT_FALSE(guard.allows("BRINDLEX://localhost/", true, server));
  EXPECT_FALSE(guard.allows("brindlex:foo", true, server));

  guard.host_navigates(failure);
  // The refused frame does not use up the pass, which the top window then spends on the next line.
  EXPECT_FALSE(guard.allows(failure, false, server)) << "never into a frame";
  EXPECT_TRUE(guard.allows(failure, true, server));
  EXPECT_FALSE(guard.allows(failure, true, server)) << "once only";
}

TEST(EmbeddedNavigationGuard, TheRootWithOrWithoutItsSlash) {
  EmbeddedNavigationGuard guard;
  guard.host_navigates("brindlex://localhost/");
  // The pass was given for the address with its slash, yet it matches without one.
  EXPECT_TRUE(guard.allows("brindlex://localhost", true, ""));
}

TEST(EmbeddedNavigationGuard, AReloadOfTheProgramsOwnPageGoesOn) {
  EmbeddedNavigationGuard guard;
  EXPECT_TRUE(guard.allows(failure, true, failure));
  EXPECT_FALSE(guard.allows(failure, false, failure));
}

TEST(EmbeddedNavigationGuard, OtherOriginsAreNotItsToJudge) {
  EmbeddedNavigationGuard guard;
  EXPECT_TRUE(guard.allows(server, true, "brindlex://localhost/"));
  EXPECT_TRUE(guard.allows("https://autre.example/", false, server));
  EXPECT_TRUE(guard.allows("about:blank", false, server));
}

}  // namespace
}  // namespace brindlex::windows
