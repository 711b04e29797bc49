/*
 * Checks who may call what through the bridge. An address is first parsed into an origin,
 * trusted_server_origin decides whether that origin may act as the server, and classify_page or
 * classify_caller sorts a caller into embedded, trusted_server or other. From that class, the
 * window label and the call name, decide picks the command table, a host operation or a refusal.
 * The tests take these stages in turn, then the refusal text and the separate scope of addresses
 * for open_url.
 */
#include "bridge/access_policy.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brindlex {
namespace {

// Shared by the decision and frame tests. Plain http is accepted here because the host is
// loopback, and the path plays no part in later comparisons.
const std::optional<Origin> trusted = trusted_server_origin(parse_origin("http://127.0.0.1:8080/app/index.php"));

struct DecisionCase {
  const char* origin;
  const char* name;
  Decision expected;
};

class PolicyDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(PolicyDecision, FollowsTheCallersOriginAndTheGrants) {
  const auto& c = GetParam();
  // The window label is main for every row, so a refusal in this table comes from the origin or
  // the call name.
  EXPECT_EQ(decide(c.name, "main", classify_page(c.origin, trusted)), c.expected) << c.origin << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Callers, PolicyDecision,
    ::testing::Values(
        // Built-in pages: every command-table name, and the granted host operations only.
        DecisionCase{"brindlex://localhost", "get_server_url", Decision::command_table},
        DecisionCase{"brindlex://localhost", "no_such_command", Decision::command_table},
        DecisionCase{"brindlex://localhost", "host:dialog|message", Decision::host_operation},
        DecisionCase{"brindlex://localhost", "host:window|toggle_maximize", Decision::host_operation},
        DecisionCase{"brindlex://localhost", "host:path|resolve_directory", Decision::host_operation},
        DecisionCase{"brindlex://localhost", "host:window|set_title", Decision::refuse},
        DecisionCase{"brindlex://localhost", "host:window|close", Decision::refuse},
        DecisionCase{"brindlex://localhost", "host:dialog|confirm", Decision::refuse},
        DecisionCase{"brindlex://localhost", "host:opener|open_path", Decision::refuse},
        DecisionCase{"brindlex://localhost", "host:nothing", Decision::refuse},
        // The server's own origin: the commands, alert and the link hand-off.
        DecisionCase{"http://127.0.0.1:8080", "read_text_file", Decision::command_table},
        DecisionCase{"http://127.0.0.1:8080", "Read_text_file", Decision::command_table},
        DecisionCase{"http://127.0.0.1:8080", "host:dialog|message", Decision::host_operation},
        DecisionCase{"http://127.0.0.1:8080", "host:opener|open_url", Decision::host_operation},
        DecisionCase{"http://127.0.0.1:8080", "host:app|name", Decision::refuse},
        DecisionCase{"http://127.0.0.1:8080", "host:dialog|open", Decision::refuse},
        // Everyone else: nothing at all.
        DecisionCase{"http://127.0.0.1:8081", "read_text_file", Decision::refuse},
        DecisionCase{"http://localhost:8080", "read_text_file", Decision::refuse},
        DecisionCase{"https://127.0.0.1:8080", "read_text_file", Decision::refuse},
        DecisionCase{"null", "get_server_url", Decision::refuse},
        DecisionCase{"brindlex://other", "get_server_url", Decision::refuse},
        DecisionCase{"https://evil.example", "host:dialog|message", Decision::refuse},
        DecisionCase{"", "get_server_url", Decision::refuse}));

// Both names are granted to a built-in page in the table above; only the label differs here, so it
// is the label that causes the refusal.
TEST(PolicyDecision, OnlyTheMainWindowHasGrants) {
  EXPECT_EQ(decide("host:dialog|message", "other", PageClass::embedded), Decision::refuse);
  EXPECT_EQ(decide("get_server_url", "other", PageClass::embedded), Decision::refuse);
}

TEST(TrustedServer, OnlySecureContextsAreTrusted) {
  struct Case {
    const char* url;
    bool trusted;
  };
  for (const auto& c : {Case{"https://brindlex.com/vellumory.php", true}, Case{"http://localhost:9000/", true},
                        Case{"http://127.4.5.6/", true}, Case{"http://[::1]:8000/x", true},
                        Case{"http://brindlex.com/vellumory.php", false}, Case{"http://10.0.0.1/", false},
                        Case{"http://127.0.0.1.evil.example/", false}, Case{"ftp://127.0.0.1/", false},
                        // Loopback as the system reads addresses, not as loose text.
                        Case{"http://127.-1.0.1:8080/", false}, Case{"http://127.0.0.256/", false},
                        Case{"http://[::2]/", false}, Case{"http://[::ffff:10.0.0.1]/", false},
                        Case{"localhost:8080", false}, Case{"example.com/app", false}}) {
    EXPECT_EQ(trusted_server_origin(parse_origin(c.url)).has_value(), c.trusted) << c.url;
  }
}

TEST(TrustedServer, ComparesOriginsStructurally) {
  // Scheme and host compare without regard to case, and a missing port equals 443 for https. A
  // comparison of text prefixes would wrongly match the longer host name below.
  const auto server = trusted_server_origin(parse_origin("HTTPS://Brindlex.COM/vellumory.php"));
  EXPECT_EQ(classify_page("https://brindlex.com", server), PageClass::trusted_server);
  EXPECT_EQ(classify_page("https://brindlex.com:443", server), PageClass::trusted_server);
  EXPECT_EQ(classify_page("https://brindlex.com.evil.example", server), PageClass::other);
  EXPECT_EQ(classify_page("https://user@brindlex.com:444", server), PageClass::other);
}

// A caller is judged by its document's own origin, every frame above it,
// and the top document the window has committed.
TEST(FramePolicy, ADocumentIsTrustedNoMoreThanEveryFrameAboveIt) {
  constexpr const char* server = "http://127.0.0.1:8080";
  constexpr const char* program = "brindlex://localhost";
  constexpr const char* stranger = "https://evil.example";
  // The ancestors run from the direct parent outward to the top document, so {stranger, server} is
  // a frame in a stranger's page that itself sits in the server's page. An empty list makes the
  // caller the top document.
  struct Case {
    const char* what;
    const char* origin;
    std::vector<std::string> ancestors;
    const char* committed;  // nullptr: nothing committed
    PageClass expected;
  };
  // A caller keeps its class only when its own origin, each ancestor and the committed document
  // agree. With server, {stranger, server} and server, both ends match but the frame between them
  // does not, so the result is other. The origin null is what a sandboxed document reports,
  // whatever address it came from. Two origins that are each accepted alone, program and server,
  // still do not mix.
  const Case cases[] = {
      {"the server's top document", server, {}, server, PageClass::trusted_server},
      {"the server's frame in its own page", server, {server, server}, server, PageClass::trusted_server},
      {"a sandboxed frame of the server", "null", {server}, server, PageClass::other},
      {"a page of the server sent with a sandbox policy", "null", {}, server, PageClass::other},
      {"a frame inside a sandboxed frame", server, {"null", server}, server, PageClass::other},
      {"the server inside a stranger's frame inside the server", server, {stranger, server}, server, PageClass::other},
      {"the server framed by a stranger's page", server, {stranger}, stranger, PageClass::other},
      {"the server's page once the window committed another", server, {}, stranger, PageClass::other},
      {"a frame of a page the window has left", server, {server}, stranger, PageClass::other},
      {"before anything is committed", server, {}, nullptr, PageClass::other},
      {"another port of the same host", "http://127.0.0.1:8081", {}, "http://127.0.0.1:8081", PageClass::other},
      {"an ancestor that is no origin", server, {"http//127.0.0.1:8080"}, server, PageClass::other},
      {"the program's page", program, {}, program, PageClass::embedded},
      {"the program's frame in its own page", program, {program}, program, PageClass::embedded},
      {"the program's page framed by the server", program, {server}, server, PageClass::other},
      {"the server framed by the program's page", server, {program}, program, PageClass::other},
      {"a stranger's page", stranger, {}, stranger, PageClass::other},
  };
  for (const Case& c : cases) {
    // A null pointer becomes nullopt here, so parse_origin is only given real text.
    const auto committed = c.committed != nullptr ? parse_origin(c.committed) : std::nullopt;
    EXPECT_EQ(classify_caller(CallerFrame{c.origin, c.ancestors}, committed, trusted), c.expected) << c.what;
  }
}

TEST(Refusal, NamesTheCallExactly) {
  EXPECT_EQ(refusal_text("host:window|set_title"), "Command host:window|set_title not allowed by ACL");
}

TEST(OpenUrlScope, AcceptsOnlyTheFourSchemes) {
  for (const char* url : {"https://brindlex.com/", "http://x", "mailto:a@b.fr", "tel:+33123"}) {
    EXPECT_TRUE(is_in_open_url_scope(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "ftp://x", "javascript:alert(1)", "HTTPS://x", "https:x", ""}) {
    EXPECT_FALSE(is_in_open_url_scope(url)) << url;
  }
}

}  // namespace
}  // namespace brindlex
