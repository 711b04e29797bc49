/*
 * Checks decide_popup, which sorts a page's request for a new window into three outcomes: a window
 * in the application, a handler on the desktop, or nothing. The class of page, the two flags and
 * the scheme of the address all count, and one unsuitable value is enough to block.
 */
#include "shell/popup_policy.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

struct PopupCase {
  const char* name;
  // Filled in order: the class of the asking page, whether there was a click, a flag that is false
  // for a plain link target, and the address.
  PopupRequest request;
  PopupOutcome expected;
};

class PopupDecision : public ::testing::TestWithParam<PopupCase> {};

TEST_P(PopupDecision, OpensOnlyWhatTheApplicationAsksForOnAClick) {
  EXPECT_EQ(decide_popup(GetParam().request), GetParam().expected);
}

// Short names that keep each row of the table on one line.
constexpr auto server = PageClass::trusted_server;
constexpr auto built_in = PageClass::embedded;
constexpr auto stranger = PageClass::other;

// Rows mostly differ from an accepted one in a single value, so a failure points at one rule. With
// the click flag false, the sign-in address goes from in_app_window to blocked, and a mailto:
// address is blocked as well instead of reaching the desktop. "TEL:" in capitals shows that the
// scheme is matched without regard to case. An empty address is treated like about:blank and opens
// a window.
INSTANTIATE_TEST_SUITE_P(
    Requests, PopupDecision,
    ::testing::Values(
        PopupCase{"ServerSignInWindow", {server, true, true, "https://id.example/login"}, PopupOutcome::in_app_window},
        PopupCase{"ServerHelperWindow", {server, true, true, "http://127.0.0.1:8080/aide"}, PopupOutcome::in_app_window},
        PopupCase{"ServerBlankWindow", {server, true, true, "about:blank"}, PopupOutcome::in_app_window},
        PopupCase{"ServerEmptyAddress", {server, true, true, ""}, PopupOutcome::in_app_window},
        PopupCase{"BuiltInPageWindow", {built_in, true, true, "https://id.example/"}, PopupOutcome::in_app_window},
        PopupCase{"ServerMail", {server, true, true, "mailto:equipe@example.com"}, PopupOutcome::desktop_handler},
        PopupCase{"ServerPhone", {server, true, true, "TEL:+33100000000"}, PopupOutcome::desktop_handler},
        PopupCase{"WithoutAClick", {server, false, true, "https://id.example/"}, PopupOutcome::blocked},
        PopupCase{"MailWithoutAClick", {server, false, true, "mailto:x@example.com"}, PopupOutcome::blocked},
        PopupCase{"FromAStranger", {stranger, true, true, "https://id.example/"}, PopupOutcome::blocked},
        PopupCase{"MailFromAStranger", {stranger, true, true, "mailto:x@example.com"}, PopupOutcome::blocked},
        PopupCase{"LinkTarget", {server, true, false, "https://id.example/"}, PopupOutcome::blocked},
        PopupCase{"BuiltInPagesFromTheServer", {server, true, true, "brindlex://localhost/"}, PopupOutcome::blocked},
        PopupCase{"LocalFile", {server, true, true, "file:///etc/passwd"}, PopupOutcome::blocked},
        PopupCase{"DataAddress", {server, true, true, "data:text/html,x"}, PopupOutcome::blocked},
        PopupCase{"ScriptAddress", {server, true, true, "javascript:alert(1)"}, PopupOutcome::blocked}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex
