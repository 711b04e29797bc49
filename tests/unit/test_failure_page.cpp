#include "shell/failure_page.hpp"

#include <gtest/gtest.h>

#include <map>

#include "base/percent_decoding.hpp"

namespace brindlex {
namespace {

// The query as the page reads it (URLSearchParams).
std::map<std::string, std::string> query_of(const std::string& url) {
  std::map<std::string, std::string> query;
  const std::size_t mark = url.find('?');
  if (mark == std::string::npos) return query;
  std::string_view rest = std::string_view(url).substr(mark + 1);
  while (!rest.empty()) {
    const std::string_view pair = rest.substr(0, rest.find('&'));
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    const std::size_t equals = pair.find('=');
    EXPECT_EQ(pair.substr(equals + 1).find_first_of("+ <>\"'#?&"), std::string_view::npos) << pair;
    query[std::string(pair.substr(0, equals))] = percent_decode(pair.substr(equals + 1));
  }
  return query;
}

TEST(FailurePageUrl, CarriesOutsideTextIntactInItsQuery) {
  const std::string hostile = "<img src=x onerror=alert(1)> & a+b=c #?%20 « é »";
  FailurePage page{"Titre", "Raison : " + hostile, hostile, "http://127.0.0.1:8080/app?x=1&y=2#z", "Réessayer", 8,
                   "Nouvel essai automatique dans"};
  const std::string url = failure_page_url(page);
  EXPECT_TRUE(url.starts_with("brindlex://localhost/failure.html?")) << url;
  EXPECT_TRUE(is_failure_page(url));
  const auto query = query_of(url);
  EXPECT_EQ(query, (std::map<std::string, std::string>{{"title", "Titre"},
                                                       {"reason", "Raison : " + hostile},
                                                       {"detail", hostile},
                                                       {"address", "http://127.0.0.1:8080/app?x=1&y=2#z"},
                                                       {"action", "Réessayer"},
                                                       {"retry_in", "8"},
                                                       {"countdown", "Nouvel essai automatique dans"}}));
}

TEST(FailurePageUrl, LeavesOutWhatIsEmpty) {
  const auto query = query_of(failure_page_url({"Titre", "Raison"}));
  EXPECT_EQ(query, (std::map<std::string, std::string>{{"title", "Titre"}, {"reason", "Raison"}}));
}

TEST(FailurePageUrl, RecognisesOnlyItsOwnPage) {
  EXPECT_TRUE(is_failure_page("brindlex://localhost/failure.html"));
  EXPECT_TRUE(is_failure_page("brindlex://localhost/failure.html#x"));
  for (const char* other : {"brindlex://localhost/", "brindlex://localhost/failure.htmlx",
                            "http://localhost/failure.html", "brindlex://localhost/failure"}) {
    EXPECT_FALSE(is_failure_page(other)) << other;
  }
}

TEST(RetryDelay, GrowsFromAFewSecondsToAMinute) {
  EXPECT_LE(retry_delay_seconds(0), 5);
  for (int failures = 1; failures < 20; ++failures) {
    EXPECT_GE(retry_delay_seconds(failures), retry_delay_seconds(failures - 1)) << failures;
  }
  EXPECT_EQ(retry_delay_seconds(19), 60);
  EXPECT_EQ(retry_delay_seconds(1000), 60);
  EXPECT_EQ(retry_delay_seconds(-1), retry_delay_seconds(0));
}

TEST(LoadFailurePage, RetriesByItselfOnlyWhereWaitingHelps) {
  const LoadFailure refused{"Impossible de joindre le serveur", "Refus", "détail"};
  const FailurePage third = load_failure_page(refused, "http://h/app", 2);
  EXPECT_EQ(third.address, "http://h/app");
  EXPECT_EQ(third.action, "Réessayer");
  EXPECT_EQ(third.detail, "détail");
  EXPECT_EQ(third.retry_in, retry_delay_seconds(2));
  EXPECT_EQ(third.countdown, "Nouvel essai automatique dans");

  LoadFailure scheme = refused;
  scheme.retry_by_itself = false;
  const FailurePage once = load_failure_page(scheme, "localhost:8080", 0);
  EXPECT_EQ(once.action, "Réessayer");
  EXPECT_FALSE(once.retry_in);
}

}  // namespace
}  // namespace brindlex
