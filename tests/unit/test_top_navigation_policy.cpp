/*
 * Checks is_top_navigation_allowed against a table of navigations, comparing each verdict with the
 * one written beside it. The rows fill TopNavigation by position from two sample origins and two
 * page classes, so reordering that struct's fields would silently change what a row tests.
 * GoogleTest runs the single test body once per row and names the run after the row.
 */
#include "shell/top_navigation_policy.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

const Origin app{"http", "127.0.0.1", 8080};
const Origin stranger{"http", "other.example", 80};

struct NavigationCase {
  const char* name;
  TopNavigation navigation;
  bool allowed;
};

class TopNavigationDecision : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(TopNavigationDecision, OnlyTheApplicationOrAClickInTheAskingDocument) {
  EXPECT_EQ(is_top_navigation_allowed(GetParam().navigation), GetParam().allowed);
}

constexpr auto server = PageClass::trusted_server;
constexpr auto other = PageClass::other;

// Rows are best read in pairs. StrangerWithoutAClick and ReloadOrHistory differ in the third value
// alone, and that flips the verdict to allowed. With a click, stranger passes when the sixth value
// is stranger too and fails when it is app. The names become part of the test names, so they must
// be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Navigations, TopNavigationDecision,
    ::testing::Values(
        NavigationCase{"ApplicationByScript", {server, app, false, app, false, std::nullopt, other}, true},
        NavigationCase{"ApplicationLink", {server, app, false, app, true, app, server}, true},
        NavigationCase{"StrangerWithoutAClick", {server, app, false, stranger, false, std::nullopt, other}, false},
        NavigationCase{"StrangerOnTheApplicationsClick", {server, app, false, stranger, true, app, server}, false},
        NavigationCase{"StrangerOnItsOwnClick", {server, app, false, stranger, true, stranger, other}, true},
        NavigationCase{"NoReferrerWithoutAClick", {server, app, false, std::nullopt, false, std::nullopt, other}, false},
        NavigationCase{"NoReferrerOnAStrangersClick", {server, app, false, std::nullopt, true, stranger, other}, false},
        NavigationCase{"NoReferrerOnTheApplicationsClick", {server, app, false, std::nullopt, true, app, server},
                       true},
        NavigationCase{"ReloadOrHistory", {server, app, true, stranger, false, std::nullopt, other}, true},
        NavigationCase{"FromTheBuiltInPages",
                       {PageClass::embedded, std::nullopt, false, std::nullopt, false, std::nullopt, other}, true},
        NavigationCase{"FromAStrangersPage", {other, stranger, false, app, false, std::nullopt, other}, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex
