// Closing never loses work silently. A close request runs the page's
// beforeunload handlers first; when the page objects the user is asked
// "Quitter sans enregistrer ?" ("Rester" being the default), and a page
// that does not answer cannot keep the window open. pagehide and unload
// run on every close, signals included.
#include <signal.h>

#include "desktop_window_test.hpp"
#include "harness/accessibility_tree.hpp"

namespace brindlex::integration {
namespace {

enum class Close { window_manager, alt_f4, sigterm, sigint, sighup };

// The page: a text field at a known place, which the user types into; it
// reports what it holds, and sends a beacon from pagehide and unload.
// With `guard`, its beforeunload handler objects while the field holds
// text; with `hang`, the handler never returns.
std::string page_script(const std::string& report_url, bool guard, bool hang = false) {
  std::string script = "const reportUrl = " + js(report_url) + ";\n";
  if (guard) {
    script += std::string("addEventListener('beforeunload', (event) => {\n") +
              (hang ? "  for (;;) {}\n" : "") +
              "  if (field.value) { event.preventDefault(); event.returnValue = ''; }\n});\n";
  }
  return script + R"JS(
  const field = document.createElement("input");
  Object.assign(field.style, { position: "absolute", left: "40px", top: "40px", width: "400px", height: "40px" });
  document.body.appendChild(field);
  field.addEventListener("input", () => t.report({ who: "typed", value: field.value }));
  for (const type of ["pagehide", "unload"]) {
    addEventListener(type, () => navigator.sendBeacon(reportUrl, JSON.stringify({ who: type })));
  }
  t.report({ who: "ready" });
)JS";
}

class CloseIntegration : public DesktopWindowTest {
 protected:
  // Starts the program on the page and types `text` into its field, which
  // also gives the page the user's attention that beforeunload needs.
  void open_page_and_type(const std::string& script, std::string_view text, const Environment& more_environment = {}) {
    trusted->serve("/app", trusted_page(script));
    start_program(trusted->url("/app"), real_program(), more_environment);
    ASSERT_TRUE(await_report("ready"));
    window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
    ASSERT_TRUE(window);
    ASSERT_TRUE(input.focus(*window, true));
    ASSERT_TRUE(input.click(*window, {240, 60}));
    type(text);
  }

  void type(std::string_view text) {
    ASSERT_TRUE(input.type(text));
    std::optional<nlohmann::json> typed;
    // One report per key; the last one holds the whole text.
    do {
      typed = await_report("typed");
      ASSERT_TRUE(typed);
    } while (!typed->at("value").get<std::string>().ends_with(text));
  }

  void request(Close close) {
    switch (close) {
      case Close::window_manager: return XClient(x->display()).request_close(*window);
      case Close::alt_f4: ASSERT_TRUE(input.focus(*window, true)); ASSERT_TRUE(input.key("alt+F4")); return;
      case Close::sigterm: return program->signal(SIGTERM);
      case Close::sigint: return program->signal(SIGINT);
      case Close::sighup: return program->signal(SIGHUP);
    }
  }

  // The question the program asks over its window, once shown and focused.
  std::optional<WindowId> question() {
    const auto shown = watch->await_shown([&](WindowId w) { return watch->transient_for(w) == *window; },
                                          step_deadline());
    if (!shown) return std::nullopt;
    EXPECT_EQ(watch->window_type(*shown), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(watch->title(*shown), "Brindlex Vellumory");
    EXPECT_TRUE(input.focus(*shown, true));
    return shown;
  }

  // The page unloaded, and the program ended normally.
  void expect_unloaded_and_ended() {
    EXPECT_TRUE(await_report("pagehide"));
    EXPECT_TRUE(await_report("unload"));
    const auto status = program->wait(step_deadline());
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
  }

  std::optional<WindowId> window;
};

struct CloseCase {
  std::string label;
  Close close;
  bool guard;   // the page objects to closing
  bool asked;   // the question comes up (and is answered "Quitter")
};
void PrintTo(const CloseCase& value, std::ostream* out) { *out << value.label; }

class CloseKindIntegration : public CloseIntegration, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseKindIntegration, PageUnloadsOnEveryClose) {
  const auto& param = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_page_and_type(page_script(trusted->url("/report"), param.guard), "abc"));
  ASSERT_NO_FATAL_FAILURE(request(param.close));
  if (param.asked) {
    const auto asked = question();
    ASSERT_TRUE(asked) << "no question";
    ASSERT_TRUE(input.key("alt+q"));  // "Quitter"
  }
  expect_unloaded_and_ended();
  EXPECT_TRUE(watch->shown().empty()) << "a window outlived the program";
}

INSTANTIATE_TEST_SUITE_P(
    , CloseKindIntegration,
    ::testing::Values(CloseCase{"WindowManagerWithoutHandler", Close::window_manager, false, false},
                      CloseCase{"AltF4WithoutHandler", Close::alt_f4, false, false},
                      CloseCase{"WindowManagerQuitAfterQuestion", Close::window_manager, true, true},
                      CloseCase{"AltF4QuitAfterQuestion", Close::alt_f4, true, true},
                      CloseCase{"Sigterm", Close::sigterm, true, false},
                      CloseCase{"Sigint", Close::sigint, true, false},
                      CloseCase{"Sighup", Close::sighup, true, false}),
    [](const auto& test) { return test.param.label; });

TEST_F(CloseIntegration, StayKeepsTheWindowAndThePage) {
  ASSERT_NO_FATAL_FAILURE(open_page_and_type(page_script(trusted->url("/report"), true), "abc"));
  ASSERT_NO_FATAL_FAILURE(request(Close::window_manager));
  const auto asked = question();
  ASSERT_TRUE(asked) << "no question";
  ASSERT_TRUE(input.key("Return"));  // the default: "Rester"
  EXPECT_TRUE(watch->await_gone(*asked, step_deadline()));

  // The same page, still holding what was typed, and still working.
  ASSERT_TRUE(input.focus(*window, true));
  ASSERT_TRUE(input.click(*window, {430, 60}));
  ASSERT_NO_FATAL_FAILURE(type("d"));
  EXPECT_FALSE(program->has_exited());
  EXPECT_FALSE(reports.await("pagehide", Deadline(0s))) << "the page was left";

  ASSERT_NO_FATAL_FAILURE(request(Close::window_manager));
  ASSERT_TRUE(question()) << "no question the second time";
  ASSERT_TRUE(input.key("alt+q"));
  expect_unloaded_and_ended();
}

TEST_F(CloseIntegration, PageThatDoesNotAnswerCannotKeepTheWindow) {
  ASSERT_NO_FATAL_FAILURE(open_page_and_type(page_script(trusted->url("/report"), true, true), "abc"));
  ASSERT_NO_FATAL_FAILURE(request(Close::window_manager));
  ASSERT_TRUE(question()) << "no question for a page that does not answer";
  ASSERT_TRUE(input.key("alt+q"));
  const auto status = program->wait(step_deadline());
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

// A screen reader hears the question as an alert named by its title, with
// its default button focused.
TEST_F(CloseIntegration, QuestionIsAnAlertNamedByItsTitle) {
  bus->start_accessibility_bus();
  ASSERT_NO_FATAL_FAILURE(open_page_and_type(page_script(trusted->url("/report"), true), "abc", with_accessibility()));
  ASSERT_NO_FATAL_FAILURE(request(Close::window_manager));
  ASSERT_TRUE(question()) << "no question";
  const AccessibilityTree tree(program_env(std::nullopt));
  const auto asked = tree.await([](const AccessibleNode& node) {
    return node.at("role") == "alert" && has_state(node, "showing") && has_state(node, "modal");
  }, step_deadline());
  ASSERT_TRUE(asked) << tree.outline();
  EXPECT_EQ(asked->at("name"), "Brindlex Vellumory");
  const auto* stay = find_node(*asked, [](const AccessibleNode& node) {
    return node.at("role") == "push button" && has_state(node, "focused");
  });
  ASSERT_TRUE(stay) << tree.outline();
  EXPECT_EQ(stay->at("name"), "Rester");
}

// Closed while a large save is under way, the window says so: a screen
// reader finds an alert named by its title, which has the focus.
TEST_F(CloseIntegration, SavingNoticeIsAnAlertWithTheFocus) {
  bus->start_accessibility_bus();
  const std::filesystem::path saved = home->files() / "classeur.md";
  trusted->serve("/app", trusted_page(R"JS(
    const content = "nouvelle ligne de classeur\n".repeat(8 << 20);
    const saved = t.call("write_text_file", { path: )JS" + js(saved.string()) + R"JS(, content });
    await t.report({ who: "saving" });
    await saved;
  )JS"));
  start_program(trusted->url("/app"), real_program(), with_accessibility());
  ASSERT_TRUE(await_report("saving"));
  program->signal(SIGTERM);

  const AccessibilityTree tree(program_env(std::nullopt));
  const auto notice = tree.await([](const AccessibleNode& node) {
    return node.at("role") == "alert" && node.at("name") == "Enregistrement en cours…" && has_state(node, "showing");
  }, Deadline(20s));
  ASSERT_TRUE(notice) << "no alert for the saving notice in\n" << tree.outline();
  EXPECT_TRUE(has_state(*notice, "focused")) << notice->dump();
  const auto status = program->wait(Deadline(90s));
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_EQ(program_output().find("CRITICAL"), std::string::npos) << program_output();
}

}  // namespace
}  // namespace brindlex::integration
