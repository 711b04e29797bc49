// The loader page hands the window over to the server address, wherever
// the address comes from, and never loops on an address without a scheme.
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

// What the page at the server address sees of itself and its history.
constexpr std::string_view where_am_i = R"JS(
  t.report({ who: "app", href: location.href, history: history.length });
)JS";

std::filesystem::path config_file(const ProgramHome& home) {
  return home.home() / ".config/brindlex-vellumory/config.json";
}

std::size_t requests_for(const LoopbackServer& server, std::string_view path) {
  return static_cast<std::size_t>(std::ranges::count(server.requests(), path, &PageRequest::path));
}

using LoaderIntegration = WindowTest;

TEST_F(LoaderIntegration, HandsOverToTheEnvironmentAddress) {
  // The file names another server: the variable comes first.
  write_file(config_file(*home), nlohmann::json{{"server_url", untrusted->url("/app")}}.dump());
  trusted->serve("/app", trusted_page(where_am_i));
  untrusted->serve("/app", untrusted_page(where_am_i));

  start_program(" \t" + trusted->url("/app?from=env") + " \n");
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->at("href"), trusted->url("/app?from=env"));
  // The loader replaced its own history entry: going back cannot return to it.
  EXPECT_EQ(app->at("history"), 1);
  EXPECT_EQ(requests_for(*trusted, "/app"), 1U);
  EXPECT_EQ(requests_for(*untrusted, "/app"), 0U);
}

// The address is written into the loader page's script as it is served:
// quotes, a closing script tag and a line separator in it change nothing.
TEST_F(LoaderIntegration, AddressWrittenIntoTheLoaderStaysWhole) {
  trusted->serve("/app", trusted_page(where_am_i));

  // (A line separator at either end would be trimmed, as white space.)
  start_program(trusted->url("/app?q=\"</script><script>t.report({who:'app'})</script>\xE2\x80\xA8x"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->at("href"), trusted->url("/app?q=%22%3C/script%3E%3Cscript%3Et.report({who:%27app%27})%3C/script%3E%E2%80%A8x"));
  EXPECT_EQ(app->at("history"), 1);
  EXPECT_EQ(requests_for(*trusted, "/app"), 1U);
}

struct BlankVariable {
  std::string label;
  std::optional<std::string> value;
};
void PrintTo(const BlankVariable& value, std::ostream* out) { *out << value.label; }

class LoaderConfigIntegration : public WindowTest, public ::testing::WithParamInterface<BlankVariable> {};

TEST_P(LoaderConfigIntegration, HandsOverToTheConfigFileAddress) {
  write_file(config_file(*home),
             nlohmann::json{{"other", 1}, {"server_url", "  " + trusted->url("/from-config") + "\n"}}.dump());
  trusted->serve("/from-config", trusted_page(where_am_i));

  start_program(GetParam().value);
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->at("href"), trusted->url("/from-config"));
  EXPECT_EQ(app->at("history"), 1);
}

INSTANTIATE_TEST_SUITE_P(, LoaderConfigIntegration,
                         ::testing::Values(BlankVariable{"VariableUnset", std::nullopt},
                                           BlankVariable{"VariableOnlySpaces", "   "},
                                           BlankVariable{"VariableOnlyWhiteSpace", " \t\n\u00A0"}),
                         [](const auto& test) { return test.param.label; });

// An address without a scheme, run through the real loader page
// (/loader.html of the test page set) in a frame of the embedded origin,
// where the test page can watch it.
struct SchemelessAddress {
  std::string label;
  std::string address;
  std::string outcome;        // "message", "quiet" (no second load) or "loaded again"
  bool tries_to_leave;        // the loader starts a navigation away
  std::string resolved_href;  // the address as the loader page resolves it
};
void PrintTo(const SchemelessAddress& value, std::ostream* out) { *out << value.label; }

class LoaderMendIntegration : public WindowTest, public ::testing::WithParamInterface<SchemelessAddress> {};

TEST_P(LoaderMendIntegration, DoesNotLoopOnAnAddressWithoutScheme) {
  serve_embedded_script(R"JS(
    const frame = document.createElement("iframe");
    let loads = 0;
    let leaving = false;
    const outcome = await new Promise((resolve) => {
      frame.addEventListener("load", () => {
        if (++loads > 1) return resolve("loaded again");
        const inner = frame.contentWindow;
        inner.addEventListener("beforeunload", () => { leaving = true; });
        const shown = () => inner.document.body.textContent.startsWith("Adresse du serveur invalide");
        if (shown()) return resolve("message");
        new inner.MutationObserver(() => { if (shown()) resolve("message"); })
            .observe(inner.document.body, { childList: true, characterData: true, subtree: true });
        // A loop shows as a second load; nothing else marks its absence,
        // so the frame is watched for a bounded while.
        setTimeout(() => resolve("quiet"), 2000);
      });
      frame.src = "/loader.html";
      document.body.appendChild(frame);
    });
    let href;
    let text;
    try {
      href = frame.contentWindow.location.href;
      text = frame.contentDocument.body.textContent;
    } catch (error) {
      href = "unreadable: " + error;
    }
    const address = await window.__BRINDLEX__.core.invoke("get_server_url", {});
    t.report({ who: "loader", outcome, loads, leaving, href, text,
               resolved: new URL(address, frame.src).href });
  )JS");
  const auto& param = GetParam();

  start_program(param.address, test_pages_program());
  const auto seen = await_report("loader");
  ASSERT_TRUE(seen);
  SCOPED_TRACE(seen->dump());
  EXPECT_EQ(seen->at("outcome"), param.outcome);
  EXPECT_EQ(seen->at("loads"), 1);
  EXPECT_EQ(seen->at("leaving"), param.tries_to_leave);
  EXPECT_EQ(seen->at("href"), "brindlex://localhost/loader.html");
  EXPECT_EQ(seen->at("resolved"), param.resolved_href);
  if (param.outcome == "message") {
    EXPECT_EQ(seen->at("text"), "Adresse du serveur invalide : " + param.address);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , LoaderMendIntegration,
    ::testing::Values(
        // Resolves inside the embedded origin: the loader says so and stays.
        SchemelessAddress{"PathLike", "example.com/app", "message", false, "brindlex://localhost/example.com/app"},
        // Parses as the scheme "localhost:"; WebKit does not navigate there.
        SchemelessAddress{"HostAndPort", "localhost:8080", "quiet", true, "localhost:8080"}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace brindlex::integration
