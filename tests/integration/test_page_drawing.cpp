// Pages are drawn on screen whichever way the engine composites them: on
// a display where OpenGL is the processor's (this test's Xvfb), the
// program turns the engine's compositing off; a user's own choice stands.
#include "harness/web_process.hpp"
#include "integration_test.hpp"
#include "support/x_client.hpp"

namespace brindlex::integration {
namespace {

constexpr unsigned long page_colour = 0x1f8f3a;

// Fills the whole view with one colour and says so once a frame with it
// has been drawn.
constexpr std::string_view coloured_page = R"JS(
document.documentElement.style.background = "#1f8f3a";
document.body.style.background = "#1f8f3a";
requestAnimationFrame(() => requestAnimationFrame(() => t.report({ who: "coloured" })));
)JS";

class PageDrawingIntegration : public WindowTest {};

TEST_F(PageDrawingIntegration, ThePageIsOnScreenWithOrWithoutCompositing) {
  struct Case {
    const char* user_setting;  // WEBKIT_DISABLE_COMPOSITING_MODE, none when null
    const char* web_process_sees;
  };
  for (const auto& [user_setting, web_process_sees] : {Case{nullptr, "1"}, Case{"0", "0"}}) {
    SCOPED_TRACE(user_setting == nullptr ? "left to the program" : std::string("the user set ") + user_setting);
    Environment environment;
    if (user_setting != nullptr) environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = user_setting;
    trusted->serve("/app", trusted_page(coloured_page));
    start_program(trusted->url("/app"), real_program(), environment);
    ASSERT_TRUE(await_report("coloured"));

    const auto web_process = web_process_of(program->pid());
    ASSERT_TRUE(web_process) << "no WebKitWebProcess under the program";
    EXPECT_EQ(environment_value(*web_process, "WEBKIT_DISABLE_COMPOSITING_MODE"), web_process_sees);

    const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
    ASSERT_TRUE(window);
    XClient client(x->display());
    const auto size = client.size(*window);
    // The frame the engine reports drawn may reach the screen a moment later.
    std::optional<unsigned long> shown;
    iterate_until([&] {
      shown = client.colour_at(*window, size.width / 2, size.height / 2);
      return shown == page_colour;
    }, step_deadline());
    screenshot(user_setting == nullptr ? "without-compositing" : "with-compositing");
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, page_colour) << std::hex << "shown: 0x" << *shown;
    end_program();
    reports.clear();
  }
}

}  // namespace
}  // namespace brindlex::integration
