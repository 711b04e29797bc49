// A save is never dropped: one sent as its page leaves lands, even behind
// a slower call of the same page, which is dropped instead.
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

class SaveIntegration : public WindowTest {};

TEST_F(SaveIntegration, SaveSentFromPagehideLandsBehindASlowRead) {
  const std::string large = (home->files() / "large.txt").string();
  const std::string saved = (home->files() / "classeur.md").string();
  write_file(large, std::string(std::size_t{96} << 20, 'x'));
  trusted->serve("/next", trusted_page("t.report({ who: \"next\" });"));
  trusted->serve("/app", trusted_page(R"JS(
    addEventListener("pagehide", () => {
      t.call("read_text_file", { path: )JS" + js(large) + R"JS( });
      t.call("write_text_file", { path: )JS" + js(saved) + R"JS(, content: "enregistré en partant" });
    });
    await t.report({ who: "ready" });
    location.href = "/next";
  )JS"));

  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("ready"));
  ASSERT_TRUE(await_report("next"));
  const bool landed =
      iterate_until([&] { return std::filesystem::exists(saved); }, Deadline(std::chrono::seconds(10)));
  ASSERT_TRUE(landed) << "the save sent as the page left was dropped";
  EXPECT_EQ(read_file(saved), "enregistré en partant");
}

// How a page is left: by its own reload, by a link of its own to another
// page of the server, by the user's F5.
enum class Departure { reload, same_origin_link, f5 };

class LargeSaveAsThePageGoes : public SaveIntegration, public ::testing::WithParamInterface<Departure> {};

// The usual autosave: the whole sheet, a million characters, saved from
// pagehide. It goes whole, since no upload could finish once the page has
// gone.
TEST_P(LargeSaveAsThePageGoes, Lands) {
  const Departure departure = GetParam();
  const std::string saved = (home->files() / "classeur.md").string();
  const std::string leave = departure == Departure::reload             ? "location.reload();"
                            : departure == Departure::same_origin_link ? "location.href = '/app?suite';"
                                                                        : "";
  trusted->serve("/app", trusted_page(R"JS(
    if (sessionStorage.getItem("left") === "1") {
      t.report({ who: "back" });
      return;
    }
    sessionStorage.setItem("left", "1");
    addEventListener("pagehide", () => {
      t.call("write_text_file", { path: )JS" + js(saved) + R"JS(, content: "é".repeat(1000000) });
    });
    await t.report({ who: "ready" });
    )JS" + leave + R"JS(
  )JS"));

  const auto window_manager = departure == Departure::f5 ? start_window_manager() : nullptr;
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("ready"));
  if (departure == Departure::f5) {
    const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
    ASSERT_TRUE(window);
    const XInput input(x->display());
    ASSERT_TRUE(input.focus(*window, true));
    ASSERT_TRUE(input.click(*window, {600, 400}));
    ASSERT_TRUE(input.key("F5"));
  }
  ASSERT_TRUE(await_report("back"));
  const bool landed = iterate_until(
      [&] { return std::filesystem::exists(saved) && std::filesystem::file_size(saved) == 2000000; },
      Deadline(std::chrono::seconds(10)));
  ASSERT_TRUE(landed) << "the save sent as the page left was lost";
  std::string expected;
  for (int i = 0; i < 1000000; ++i) expected += "é";
  EXPECT_TRUE(read_file(saved) == expected) << "the save was torn";
}

INSTANTIATE_TEST_SUITE_P(, LargeSaveAsThePageGoes,
                         ::testing::Values(Departure::reload, Departure::same_origin_link, Departure::f5),
                         [](const auto& test) {
                           return test.param == Departure::reload             ? std::string("AfterItsOwnReload")
                                  : test.param == Departure::same_origin_link ? std::string("AfterItsOwnLink")
                                                                               : std::string("AfterF5");
                         });

// A page reloads itself while a large save's content is still on its way:
// the reload waits for it, and the save lands.
TEST_F(SaveIntegration, AReloadWaitsForTheSaveUnderWay) {
  const std::string saved = (home->files() / "classeur.md").string();
  trusted->serve("/app", trusted_page(R"JS(
    if (sessionStorage.getItem("left") === "1") {
      t.report({ who: "back" });
      return;
    }
    sessionStorage.setItem("left", "1");
    const saving = t.call("write_text_file", { path: )JS" + js(saved) + R"JS(, content: "ligne du classeur\n".repeat(2 << 20) });
    t.report({ who: "saving" });
    location.reload();
    t.report({ who: "saved", outcome: await saving });
  )JS"));

  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("saving"));
  ASSERT_TRUE(await_report("back", Deadline(std::chrono::seconds(40))));
  // Its answer may come before the page goes, or not at all.
  if (const auto outcome = reports.await("saved", Deadline(std::chrono::seconds(0)))) {
    EXPECT_EQ(outcome->body.at("outcome"), resolved(nullptr));
  }
  const bool landed = iterate_until(
      [&] { return std::filesystem::exists(saved) && std::filesystem::file_size(saved) == (std::size_t{18} << 21); },
      Deadline(std::chrono::seconds(10)));
  EXPECT_TRUE(landed) << "the save under way was lost to the reload";
}

// The names in `folder` other than those given.
std::vector<std::string> other_names(const std::filesystem::path& folder, const std::set<std::string>& known) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!known.contains(entry.path().filename().string())) names.push_back(entry.path().filename().string());
  }
  return names;
}

// Looks every few milliseconds, not only when something comes in.
bool look_until(const std::function<bool()>& done, const Deadline& deadline) {
  while (!done()) {
    if (deadline.remaining() == std::chrono::milliseconds(0)) return false;
    iterate_until([] { return false; }, Deadline(std::chrono::milliseconds(5)));
  }
  return true;
}

class CloseDuringSave : public SaveIntegration, public ::testing::WithParamInterface<bool> {};

// The window is closed while a large save is under way: the program waits
// for it, saying so, and ends with the new content in place and nothing
// left beside it.
TEST_P(CloseDuringSave, LeavesTheNewContentAndNothingBesideIt) {
  const bool hard_linked = GetParam();
  const std::filesystem::path folder = home->files() / "classeurs";
  std::filesystem::create_directory(folder);
  const std::filesystem::path saved = folder / "classeur.md";
  const std::filesystem::path other_name = folder / "autre-nom.md";
  write_file(saved, "ancien contenu");
  if (hard_linked) {
    ASSERT_EQ(::link(saved.c_str(), other_name.c_str()), 0);
  }
  trusted->serve("/app", trusted_page(R"JS(
    const content = "nouvelle ligne de classeur\n".repeat(6 << 20);
    const saved = t.call("write_text_file", { path: )JS" + js(saved.string()) + R"JS(, content });
    await t.report({ who: "saving", length: content.length });
    t.report({ who: "saved", outcome: await saved });
  )JS"));

  start_program(trusted->url("/app"));
  const auto saving = await_report("saving");
  ASSERT_TRUE(saving);
  const std::set<std::string> known{"classeur.md", "autre-nom.md"};
  // The write has begun once its scratch file is there.
  ASSERT_TRUE(look_until([&] { return !other_names(folder, known).empty(); }, step_deadline()))
      << "the save never started";
  program->signal(SIGTERM);
  iterate_until([] { return false; }, Deadline(std::chrono::milliseconds(300)));
  screenshot("closing-while-saving");

  const auto status = program->wait(Deadline(std::chrono::seconds(90)));
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  const std::string expected = [] {
    std::string text;
    for (int i = 0; i < (6 << 20); ++i) text += "nouvelle ligne de classeur\n";
    return text;
  }();
  EXPECT_TRUE(read_file(saved) == expected) << "the save was lost or torn";
  if (hard_linked) {
    EXPECT_TRUE(read_file(other_name) == expected) << "the other name lost the save";
  }
  EXPECT_EQ(other_names(folder, known), std::vector<std::string>{}) << "left beside the file";
}

INSTANTIATE_TEST_SUITE_P(, CloseDuringSave, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "HardLinkedFile" : "PlainFile"; });

// Registering the program waits on the desktop's database tool; a tool
// that hangs holds that call alone, never the page's file calls.
TEST_F(SaveIntegration, AHangingDesktopToolDelaysNoFileCall) {
  const std::filesystem::path tools = home->files() / "outils";
  std::filesystem::create_directory(tools);
  write_file(tools / "update-desktop-database", "#!/bin/sh\nexec sleep 30\n");
  std::filesystem::permissions(tools / "update-desktop-database", std::filesystem::perms::owner_all);
  const std::string folder = home->files().string();
  trusted->serve("/app", trusted_page(R"JS(
    t.call("associate_files", {}).then((associated) => t.report({ who: "associated", associated }));
    t.report({ who: "after", exists: await t.call("dir_exists", { path: )JS" + js(folder) + R"JS( }) });
  )JS"));

  start_program(trusted->url("/app"), real_program(), {{"PATH", tools.string() + ":/usr/local/bin:/usr/bin:/bin"}});
  // Well within the tool's time limit of 10 s.
  const auto after = await_report("after", Deadline(std::chrono::seconds(5)));
  ASSERT_TRUE(after) << "the file call waited on the desktop tool";
  EXPECT_EQ(after->at("exists"), resolved(true));
  const auto associated = await_report("associated", Deadline(std::chrono::seconds(30)));
  ASSERT_TRUE(associated);
  EXPECT_EQ(associated->at("associated"),
            rejected("update-desktop-database ne s'est pas terminé à temps et a été arrêté"));
}

}  // namespace
}  // namespace brindlex::integration
