// The window as a window manager sees it, and the start-up failure without
// a display.
#include <gtest/gtest.h>

#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

constexpr WindowSize content_size{1280, 800};
constexpr WindowSize minimum_size{800, 600};

using WindowIntegration = WindowTest;

TEST_F(WindowIntegration, OpensAt1280By800AndKeepsItsMinimumSize) {
  // A real window manager, which applies the window's size hints.
  const auto window_manager =
      support::start_window_manager(program_env(std::nullopt), home->logs() / "openbox.log", step_deadline());
  ASSERT_TRUE(window_manager.managing) << "openbox did not start";
  XClient client(x->display());

  trusted->serve("/app", trusted_page(R"JS(
    t.report({ who: "app", width: innerWidth, height: innerHeight });
  )JS"));
  start_program(trusted->url("/app"));
  const auto page = await_report("app");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->at("width"), content_size.width);
  EXPECT_EQ(page->at("height"), content_size.height);

  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  EXPECT_EQ(client.size(*window), content_size);
  const SizeHints hints = client.normal_hints(*window);
  EXPECT_EQ(hints.minimum, minimum_size);
  EXPECT_FALSE(hints.maximum) << "no maximum size";

  // Asked for less than the minimum, the window manager grants the minimum.
  client.request_resize(*window, {400, 300});
  EXPECT_EQ(client.await_resize(*window, content_size, step_deadline()), minimum_size);
}

// The desktop shows the window with its entry's icon and name (dash,
// overview, window switcher) when the window's class, which is also its
// Wayland application id, is the entry's name.
TEST_F(WindowIntegration, IsMatchedToItsDesktopEntry) {
  trusted->serve("/app", trusted_page("t.report({ who: 'app' });"));
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("app"));
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const std::string entry = "brindlex-quorvy.desktop";
  const std::string entry_id = entry.substr(0, entry.size() - std::string(".desktop").size());
  EXPECT_EQ(XClient(x->display()).window_class(*window), (support::WindowClass{entry_id, entry_id}));
}

// At scale 2 the 1600×1000 screen is 800×500 logical pixels: less than the
// minimum size. The window, frame included, still fits, and keeps its
// place when the window manager maximizes it.
TEST_F(WindowIntegration, FitsASmallScreenAtDoubleScale) {
  const auto window_manager = start_window_manager();
  trusted->serve("/app", trusted_page(R"JS(
    t.report({ who: "app", width: innerWidth, height: innerHeight, ratio: devicePixelRatio });
  )JS"));
  start_program(trusted->url("/app"), real_program(), {{"GDK_SCALE", "2"}});
  const auto page = await_report("app");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->at("ratio"), 2);

  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  XClient client(x->display());
  const WindowSize screen = client.screen_size();
  ASSERT_EQ(screen, (WindowSize{1600, 1000}));
  const ScreenArea framed = client.framed_area(*window);
  EXPECT_GT(framed.height, client.size(*window).height) << "openbox drew no frame";
  EXPECT_GE(framed.x, 0);
  EXPECT_GE(framed.y, 0);
  EXPECT_LE(framed.x + framed.width, screen.width);
  EXPECT_LE(framed.y + framed.height, screen.height) << "the bottom of the window is off the screen";
  const SizeHints hints = client.normal_hints(*window);
  ASSERT_TRUE(hints.minimum);
  EXPECT_LE(hints.minimum->width + framed.width - client.size(*window).width, screen.width);
  EXPECT_LE(hints.minimum->height + framed.height - client.size(*window).height, screen.height);
  EXPECT_LE(page->at("height").get<int>() * 2, framed.height);
}

// Where the display cannot be opened, the program says so on stderr in one
// line and ends with status 101.
struct MissingDisplay {
  std::string label;
  std::optional<std::string> display;  // unset when empty
};
void PrintTo(const MissingDisplay& value, std::ostream* out) { *out << value.label; }

class StartupIntegration : public ::testing::TestWithParam<MissingDisplay> {};

std::string unused_display() {
  for (int number = 7000;; ++number) {
    const auto socket = std::filesystem::path("/tmp/.X11-unix") / ("X" + std::to_string(number));
    const auto lock = std::filesystem::path("/tmp") / (".X" + std::to_string(number) + "-lock");
    if (!std::filesystem::exists(socket) && !std::filesystem::exists(lock)) return ":" + std::to_string(number);
  }
}

TEST_P(StartupIntegration, FailsWithStatus101WithoutDisplay) {
  ProgramHome home;
  // No bus either, and none may be started on the program's behalf.
  Environment environment = program_environment(home, "", "unix:path=" + (home.root() / "no-bus").string(),
                                                "https://127.0.0.1:9/");
  if (GetParam().display) environment["DISPLAY"] = *GetParam().display;
  const auto stderr_log = home.logs() / "stderr.log";
  Process program(ProcessOptions{
      .argv = {real_program().string()},
      .environment = environment,
      .working_folder = home.work(),
      .log = home.logs() / "stdout.log",
      .stderr_log = stderr_log,
  });

  const auto status = program.wait(step_deadline());
  ASSERT_TRUE(status) << "the program kept running without a display";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 101);
  const std::string message = read_file(stderr_log);
  const std::string prefix = "erreur lors de l'exécution de l'application: ";
  EXPECT_TRUE(message.starts_with(prefix)) << message;
  EXPECT_GT(message.size(), prefix.size() + 1) << "the host's description is missing: " << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line, ended by a line break: " << message;
}

INSTANTIATE_TEST_SUITE_P(, StartupIntegration,
                         ::testing::Values(MissingDisplay{"NoSuchDisplay", unused_display()},
                                           MissingDisplay{"DisplayUnset", std::nullopt}),
                         [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace brindlex::integration
