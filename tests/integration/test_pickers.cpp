// The three pickers drive the real file chooser: what the user types or
// accepts comes back to the page exactly, Escape comes back as null, the
// window answers other calls while a chooser is open, and a save picker
// without a file name is refused before anything is shown.
#include "desktop_window_test.hpp"

namespace brindlex::integration {
namespace {

constexpr std::string_view chooser_role = "GtkFileChooserDialog";

class PickerIntegration : public DesktopWindowTest {
 protected:
  void SetUp() override {
    DesktopWindowTest::SetUp();
    // A desktop without recent files: the open chooser then starts on a
    // folder instead of switching to one from "Recent" a moment after it
    // shows, which would swallow the first keys typed into it.
    write_file(home->config_home() / "gtk-3.0/settings.ini", "[Settings]\ngtk-recent-files-enabled=false\n");
  }

  // The next file chooser that the program shows, once it has the focus.
  std::optional<WindowId> next_chooser() {
    const auto chooser = watch->await_shown(
        [&](WindowId window) {
          return watch->role(window) == chooser_role && std::ranges::find(seen, window) == seen.end();
        },
        step_deadline());
    if (!chooser) {
      ADD_FAILURE() << "no file chooser in time";
      return std::nullopt;
    }
    seen.push_back(*chooser);
    if (!input.focus(*chooser, true)) ADD_FAILURE() << "could not activate the file chooser";
    return chooser;
  }

  // Closes the chooser with `key` and returns the outcome that the page
  // reports as `who`. The chooser ignores Return while it still takes in
  // a path typed just before (about a tenth of a second here), and nothing
  // on the screen tells when it is done: so the key is pressed again after
  // each short wait until the page reports. The page reports before it
  // opens its next chooser, so no repeat reaches that one.
  std::optional<nlohmann::json> close_with(std::string_view key, std::string_view who) {
    const Deadline deadline = step_deadline();
    while (!deadline.passed()) {
      if (!input.key(key)) break;
      if (auto report = reports.await(who, Deadline(1s))) {
        if (report->body.contains("outcome")) return report->body.at("outcome");
        ADD_FAILURE() << "page script error: " << report->body.dump();
        return std::nullopt;
      }
    }
    ADD_FAILURE() << "no report from \"" << who << "\" in time";
    return std::nullopt;
  }

  std::vector<WindowId> shown_choosers() {
    auto windows = watch->shown();
    std::erase_if(windows, [&](WindowId window) { return watch->role(window) != chooser_role; });
    return windows;
  }

  std::vector<WindowId> seen;
};

TEST_F(PickerIntegration, EachPickerAnswersWhatTheUserChose) {
  const auto files = home->files();
  const auto budget = files / "budget 2024.csv";
  const auto folder = files / "dossier choisi";
  const auto typed_target = files / "export final.xls";
  write_file(budget, "a;b\n");
  std::filesystem::create_directories(folder);

  trusted->serve("/app", trusted_page("const files = " + js(files.string()) + ";\n" + R"JS(
    // The window has the focus before the first chooser takes it away.
    if (!document.hasFocus()) await new Promise((resolve) => addEventListener("focus", resolve, { once: true }));
    let settled = false;
    const opening = t.call("pick_open_path", {}).then((outcome) => { settled = true; return outcome; });
    // Losing the focus to the chooser: it is open now, and stays open
    // until the test types into it.
    await new Promise((resolve) => addEventListener("blur", resolve, { once: true }));
    const exists = await t.call("dir_exists", { path: files });
    const server_url = await t.call("get_server_url", {});
    t.report({ who: "while-open", exists, server_url, picker_settled: settled });

    await t.report({ who: "open", outcome: await opening });
    await t.report({ who: "directory", outcome: await t.call("pick_directory", {}) });
    await t.report({ who: "save", outcome: await t.call("pick_save_path", { filename: "classeur.xls" }) });
    await t.report({ who: "save-typed", outcome: await t.call("pick_save_path", { filename: "classeur.xls" }) });
    await t.report({ who: "cancelled", outcome: await t.call("pick_save_path", { filename: "" }) });
  )JS"));
  start_program(trusted->url("/app"));

  // Open: a full path typed into the chooser (a leading "/" opens its
  // location field), with a space in the file name. The page's other
  // calls were answered while the chooser was open.
  const auto open = next_chooser();
  ASSERT_TRUE(open);
  const auto during = await_report("while-open");
  ASSERT_TRUE(during);
  EXPECT_EQ(during->at("exists"), resolved(true));
  EXPECT_EQ(during->at("server_url"), resolved(trusted->url("/app")));
  EXPECT_EQ(during->at("picker_settled"), false);
  ASSERT_TRUE(input.type(budget.string()));
  EXPECT_EQ(close_with("Return", "open"), resolved(budget.string()));
  EXPECT_TRUE(watch->await_gone(*open, step_deadline()));

  // Folder: a folder's full path, with a space.
  ASSERT_TRUE(next_chooser());
  ASSERT_TRUE(input.type(folder.string()));
  EXPECT_EQ(close_with("Return", "directory"), resolved(folder.string()));

  // Save, accepted as offered: the suggested name unchanged, in the folder
  // the chooser starts in (the program sets none; GTK takes the current
  // folder, the program's work folder here).
  ASSERT_TRUE(next_chooser());
  EXPECT_EQ(close_with("Return", "save"), resolved((home->work() / "classeur.xls").string()));

  // Save, the suggested name replaced by a full path of the user's.
  ASSERT_TRUE(next_chooser());
  ASSERT_TRUE(input.key("ctrl+a"));
  ASSERT_TRUE(input.type(typed_target.string()));
  EXPECT_EQ(close_with("Return", "save-typed"), resolved(typed_target.string()));

  // Escape: null, not an error.
  const auto cancelled = next_chooser();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(close_with("Escape", "cancelled"), resolved(nullptr));
  EXPECT_TRUE(watch->await_gone(*cancelled, step_deadline()));
  EXPECT_TRUE(shown_choosers().empty());
  EXPECT_FALSE(std::filesystem::exists(home->work() / "classeur.xls")) << "a picker wrote a file";
  EXPECT_FALSE(std::filesystem::exists(typed_target)) << "a picker wrote a file";
}

TEST_F(PickerIntegration, SavePickerWithoutFileNameIsRefusedBeforeAnyChooser) {
  const std::string prefix = "invalid args `filename` for command `pick_save_path`: ";
  const std::vector<CallCase> cases{
      {"pick_save_path", "{}",
       rejected(prefix + "command pick_save_path missing required key filename")},
      {"pick_save_path", "{ name: 'classeur.xls' }",
       rejected(prefix + "command pick_save_path missing required key filename")},
      {"pick_save_path", "{ filename: 5 }", {}, prefix},
  };
  // A folder picker after them: its chooser is the first and only one.
  trusted->serve("/app", trusted_page(call_cases_script(cases, "refused") + R"JS(
    t.report({ who: "sentinel", outcome: await t.call("pick_directory", {}) });
  )JS"));
  start_program(trusted->url("/app"));
  const auto refused = await_report("refused");
  ASSERT_TRUE(refused);
  expect_outcomes(cases, *refused);

  const auto sentinel = next_chooser();
  ASSERT_TRUE(sentinel);
  EXPECT_EQ(shown_choosers(), std::vector<WindowId>{*sentinel});
  EXPECT_EQ(close_with("Escape", "sentinel"), resolved(nullptr));
  EXPECT_TRUE(watch->await_gone(*sentinel, step_deadline()));
  EXPECT_TRUE(shown_choosers().empty());
}

}  // namespace
}  // namespace brindlex::integration
