/*
 * Checks the failure page from its data to its address. Texts are written as JSON into a slot of
 * the page's script, load_failure_page turns a load failure and a failure count into those texts,
 * and retry_delay_seconds supplies the waits. The waits grow to a ceiling, which is also where the
 * page's list of later retries ends.
 */
#include "shell/failure_page.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brindlex {
namespace {

constexpr std::string_view before = "<script>\"use strict\";\nconst page = ";
constexpr std::string_view after = " || {};\n</script></body></html>";

// What a page served with `page` has in its slot; nothing if the rest of
// the page changed.
std::string written(const FailurePage& page) {
  std::string html = std::string(before) + std::string(failure_page_slot) + std::string(after);
  write_failure_page(html, page);
  // An empty result means that something outside the slot changed, which the callers notice by a
  // failed assertion or a parse error.
  if (!html.starts_with(before) || !html.ends_with(after)) return {};
  return html.substr(before.size(), html.size() - before.size() - after.size());
}

TEST(FailurePageData, NoTextOfThePageCanLeaveItsScript) {
  const std::string hostile =
      "</script><script>alert(1)</script> </SCRIPT> <!-- <script> \" ' \\ \n \xE2\x80\xA8\xE2\x80\xA9 « é »";
  // retry_then is left out of the initialiser and so stays empty, which the comparison below
  // expects.
  const FailurePage page{"Titre " + hostile, "Raison " + hostile, hostile,
                         "http://127.0.0.1:8080/app?x=</script>", "Réessayer " + hostile, 8, hostile};
  const std::string literal = written(page);
  ASSERT_FALSE(literal.empty());
  // No way out of the script element, no comment opening, no line break
  // that would end a literal...
  for (const std::string_view banned : {"<", "\n", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    EXPECT_EQ(literal.find(banned), std::string::npos) << literal;
  }
  // ...and the page reads back every text as it was.
  EXPECT_EQ(nlohmann::json::parse(literal), (nlohmann::json{{"title", page.title},
                                                            {"reason", page.reason},
                                                            {"detail", hostile},
                                                            {"address", page.address},
                                                            {"action", page.action},
                                                            {"retry_in", 8},
                                                            {"retry_then", nlohmann::json::array()},
                                                            {"countdown", hostile}}));
}

TEST(FailurePageData, InvalidTextArrivesReplacedAndAWaitOnlyWhenThereIsOne) {
  // The lone byte FF is not valid UTF-8, on which strict JSON output would throw, so it is
  // replaced by U+FFFD.
  const auto data = nlohmann::json::parse(written({"Titre \xFF", "Raison"}));
  EXPECT_EQ(data.at("title"), "Titre \xEF\xBF\xBD");
  EXPECT_EQ(data.at("retry_in"), nullptr);
  EXPECT_EQ(data.at("address"), "");
}

TEST(FailurePageAddress, RecognisesOnlyItsOwnPage) {
  // A query or fragment after the exact path is accepted, but a longer or shorter path or another
  // scheme is not.
  for (const char* own : {"brindlex://localhost/failure.html", "brindlex://localhost/failure.html#x",
                          "brindlex://localhost/failure.html?page=0123456789abcdef0123456789abcdef"}) {
    EXPECT_TRUE(is_failure_page(own)) << own;
  }
  for (const char* other : {"brindlex://localhost/", "brindlex://localhost/failure.htmlx",
                            "http://localhost/failure.html", "brindlex://localhost/failure"}) {
    EXPECT_FALSE(is_failure_page(other)) << other;
  }
}

TEST(RetryDelay, GrowsFromAFewSecondsToAMinute) {
  EXPECT_LE(retry_delay_seconds(0), 5);
  for (int failures = 1; failures < 20; ++failures) {
    // The wait may stay level but not shrink, as it must once the ceiling of 60 is reached.
    EXPECT_GE(retry_delay_seconds(failures), retry_delay_seconds(failures - 1)) << failures;
  }
  EXPECT_EQ(retry_delay_seconds(19), 60);
  EXPECT_EQ(retry_delay_seconds(1000), 60);
  EXPECT_EQ(retry_delay_seconds(-1), retry_delay_seconds(0));
}

TEST(LoadFailurePage, RetriesByItselfOnlyWhereWaitingHelps) {
  const LoadFailure refused{"Impossible de joindre le serveur", "Refus", "détail"};
  // With a count of 2, the first wait is the delay for 2, then come those for 3 and 4, and the
  // list ends with 60.
  const FailurePage third = load_failure_page(refused, "http://h/app", 2);
  EXPECT_EQ(third.address, "http://h/app");
  EXPECT_EQ(third.action, "Réessayer");
  EXPECT_EQ(third.detail, "détail");
  EXPECT_EQ(third.retry_in, retry_delay_seconds(2));
  EXPECT_EQ(third.countdown, "Nouvel essai automatique dans");
  // The page goes on trying, with the waits that follow, until a minute.
  EXPECT_EQ(third.retry_then, (std::vector<int>{retry_delay_seconds(3), retry_delay_seconds(4), 60}));

  LoadFailure scheme = refused;
  scheme.retry_by_itself = false;
  const FailurePage once = load_failure_page(scheme, "localhost:8080", 0);
  EXPECT_EQ(once.action, "Réessayer");
  // Without retry_by_itself the button remains but no wait is set, so the page has no countdown to
  // start.
  EXPECT_FALSE(once.retry_in);
}

}  // namespace
}  // namespace brindlex
