// Keys and mouse buttons as in a browser, taken only when the page leaves
// them: reload, zoom kept across runs, full screen, history that never
// goes back to a built-in page.
#include <cmath>

#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

constexpr int content_width = 1280;
constexpr int screen_width = 1600;

// Reports each showing of the page (load, reload, or return from the
// history), each change of its CSS width, and an F5 it keeps for itself
// once (the first time it loads).
constexpr std::string_view first_page = R"JS(
  const loads = Number(sessionStorage.getItem("loads") || 0) + 1;
  sessionStorage.setItem("loads", String(loads));
  if (loads === 1) sessionStorage.setItem("keep-f5", "1");
  addEventListener("keydown", (event) => {
    if (event.key !== "F5" || sessionStorage.getItem("keep-f5") !== "1") return;
    event.preventDefault();
    sessionStorage.removeItem("keep-f5");
    t.report({ who: "kept-f5" });
  });
  const width = document.createElement("p");
  Object.assign(width.style, { position: "absolute", left: "40px", top: "100px", font: "24px sans-serif" });
  const show = () => { width.textContent = "Largeur de la page : " + innerWidth + " px"; };
  show();
  document.body.appendChild(width);
  addEventListener("resize", () => {
    show();
    t.report({ who: "resized", width: innerWidth });
  });
  const link = document.createElement("a");
  Object.assign(link, { href: "/second", textContent: "suite" });
  Object.assign(link.style, { position: "absolute", left: "40px", top: "40px", width: "200px", height: "40px",
                              display: "block" });
  document.body.appendChild(link);
  addEventListener("pageshow", () => t.report({ who: "first", loads, width: innerWidth }));
)JS";

class BrowserKeysIntegration : public WindowTest {
 protected:
  // The next report of the page's width at `zoom`, skipping the widths it
  // went through on the way.
  void expect_zoomed_width(double zoom, int window_width = content_width) {
    const double expected = window_width / zoom;
    while (true) {
      const auto resized = await_report("resized");
      ASSERT_TRUE(resized) << "the page never reached " << expected << " CSS pixels";
      if (std::abs(resized->at("width").get<double>() - expected) < 1.5) return;
    }
  }

  std::filesystem::path zoom_file() const { return home->data_home() / "com.brindlex.vellumory" / "zoom"; }
};

TEST_F(BrowserKeysIntegration, ReloadZoomFullScreenAndHistory) {
  const auto window_manager = start_window_manager();
  // A built-in page first, which goes on to the application: an entry of
  // the history that Alt+Left must never return to.
  serve_embedded_script("await t.report({ who: 'embedded' }); location.href = " + js(trusted->url("/first")) + ";");
  trusted->serve("/first", trusted_page(first_page));
  trusted->serve("/second", trusted_page("addEventListener('pageshow', () => t.report({ who: 'second' }));"));
  start_program(trusted->url("/first"), test_pages_program());
  ASSERT_TRUE(await_report("embedded"));
  const auto first = await_report("first");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->at("width"), content_width);

  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());
  ASSERT_TRUE(input.focus(*window, true));
  ASSERT_TRUE(input.click(*window, {600, 400}));  // into the page, which takes the keys

  // F5 kept by the page does nothing; the next one reloads, once.
  ASSERT_TRUE(input.key("F5"));
  ASSERT_TRUE(await_report("kept-f5"));
  ASSERT_TRUE(input.key("F5"));
  const auto reloaded = await_report("first");
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->at("loads"), 2);

  // Zoom by keys and by the wheel with Ctrl held.
  ASSERT_TRUE(input.key("ctrl+plus"));
  ASSERT_NO_FATAL_FAILURE(expect_zoomed_width(1.1));
  screenshot("zoom");
  ASSERT_TRUE(input.click(*window, {600, 400}, 5, {"ctrl"}));
  ASSERT_NO_FATAL_FAILURE(expect_zoomed_width(1.0));
  ASSERT_TRUE(input.click(*window, {600, 400}, 4, {"ctrl"}));
  ASSERT_NO_FATAL_FAILURE(expect_zoomed_width(1.1));
  // Written once the level has settled.
  EXPECT_TRUE(iterate_until([&] { return read_file(zoom_file()) == "1.10\n"; }, step_deadline()))
      << read_file(zoom_file());

  // Full screen and back.
  ASSERT_TRUE(input.key("F11"));
  ASSERT_NO_FATAL_FAILURE(expect_zoomed_width(1.1, screen_width));
  ASSERT_TRUE(input.key("F11"));
  ASSERT_NO_FATAL_FAILURE(expect_zoomed_width(1.1));

  // Alt+Left back to the first page; once more leaves it there, since the
  // entry before it is the built-in page.
  ASSERT_TRUE(input.click(*window, {80, 60}));
  ASSERT_TRUE(await_report("second"));
  ASSERT_TRUE(input.key("alt+Left"));
  ASSERT_TRUE(await_report("first"));
  ASSERT_TRUE(input.key("alt+Left"));
  ASSERT_TRUE(input.key("F5"));
  ASSERT_TRUE(await_report("first"));
  EXPECT_FALSE(reports.await("embedded", Deadline(0ms))) << "Alt+Left went back to the built-in page";

  // The mouse's back and forward buttons.
  ASSERT_TRUE(input.click(*window, {80, 60}));
  ASSERT_TRUE(await_report("second"));
  ASSERT_TRUE(input.click(*window, {600, 400}, 8));
  ASSERT_TRUE(await_report("first"));
  ASSERT_TRUE(input.click(*window, {600, 400}, 9));
  ASSERT_TRUE(await_report("second"));

  // The zoom level outlives the program, in the data folder only.
  start_program(trusted->url("/first"), test_pages_program());
  ASSERT_TRUE(await_report("embedded"));
  const auto restarted = await_report("first");
  ASSERT_TRUE(restarted);
  EXPECT_NEAR(restarted->at("width").get<double>(), content_width / 1.1, 1.5);
  EXPECT_FALSE(std::filesystem::exists(home->config_home() / "brindlex-vellumory"));

  const auto again = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(again);
  ASSERT_TRUE(input.focus(*again, true));
  ASSERT_TRUE(input.click(*again, {600, 400}));
  ASSERT_TRUE(input.key("ctrl+0"));
  ASSERT_NO_FATAL_FAILURE(expect_zoomed_width(1.0));

  // Quick steps, and the program ended before they may have settled: the
  // level they end at is the one kept.
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(input.click(*again, {600, 400}, 4, {"ctrl"}));
  ASSERT_NO_FATAL_FAILURE(expect_zoomed_width(1.33));
  end_program();
  EXPECT_EQ(read_file(zoom_file()), "1.33\n");
}

}  // namespace
}  // namespace brindlex::integration
