// Every download asks where to save with the desktop's save dialog, and
// never touches a file without the user: cancel leaves the old file byte
// for byte, accept replaces it whole, and a transfer that breaks off
// leaves the old file and no partial file behind.
#include "desktop_window_test.hpp"
#include "harness/accessibility_tree.hpp"

namespace brindlex::integration {
namespace {

constexpr std::string_view chooser_role = "GtkFileChooserDialog";
const std::string old_content = "ancien;contenu\r\nà garder\r\n";
const std::string new_content = "nouveau;contenu\nété;2024\n";

enum class Kind { attachment, blob, data };
enum class Answer { cancel, accept };

// A page script that starts a download of "export.csv" holding
// `new_content` once it has reported.
std::string download_script(Kind kind) {
  // A field at the top left, which says what is typed into it.
  const std::string common = "const content = " + js(new_content) + ";\n" + R"JS(
    const field = document.createElement("input");
    Object.assign(field.style, { position: "absolute", left: "20px", top: "20px", width: "300px", height: "40px" });
    document.body.appendChild(field);
    field.addEventListener("input", () => t.report({ who: "typed", value: field.value }));
    await t.report({ who: 'ready' });
  )JS";
  switch (kind) {
    case Kind::attachment: return common + "location.href = '/export';\n";
    case Kind::blob:
      return common + R"JS(
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([content], { type: "text/csv" }));
        link.download = "export.csv";
        document.body.appendChild(link);
        link.click();
      )JS";
    case Kind::data:
      return common + R"JS(
        const link = document.createElement("a");
        link.href = "data:text/csv;charset=utf-8," + encodeURIComponent(content);
        link.download = "export.csv";
        document.body.appendChild(link);
        link.click();
      )JS";
  }
  return common;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

class DownloadIntegration : public DesktopWindowTest {
 protected:
  void SetUp() override {
    DesktopWindowTest::SetUp();
    write_file(home->config_home() / "gtk-3.0/settings.ini", "[Settings]\ngtk-recent-files-enabled=false\n");
    // The desktop's download folder, where the save dialog opens, holds
    // a file of the name the download suggests.
    folder = home->files() / "Téléchargements";
    std::filesystem::create_directories(folder);
    write_file(home->config_home() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + folder.string() + "\"\n");
    existing = folder / "export.csv";
    write_file(existing, old_content);
  }

  // Starts the program on a page that downloads, and returns the save
  // dialog once it has the focus.
  std::optional<WindowId> start_download(Kind kind, const Environment& more_environment = {}) {
    trusted->serve("/app", trusted_page(download_script(kind)));
    start_program(trusted->url("/app"), real_program(), more_environment);
    if (!await_report("ready")) return std::nullopt;
    const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
    const auto chooser = watch->await_shown([&](WindowId w) { return watch->role(w) == chooser_role; },
                                            step_deadline());
    if (!chooser) {
      ADD_FAILURE() << "no save dialog";
      return std::nullopt;
    }
    EXPECT_EQ(watch->title(*chooser), "Enregistrer le fichier");
    EXPECT_EQ(watch->transient_for(*chooser), window);
    EXPECT_TRUE(input.focus(*chooser, true));
    return chooser;
  }

  // Accepts the suggested name in the dialog, then the replacement of the
  // file already there, which GTK asks about in a dialog of its own.
  void accept_and_replace(WindowId chooser) {
    std::optional<WindowId> confirmation;
    // The chooser takes a moment to settle on its folder, with nothing on
    // the screen to tell: Return is pressed again until the question comes.
    for (const Deadline deadline = step_deadline(); !confirmation && !deadline.passed();) {
      ASSERT_TRUE(input.key("Return"));
      confirmation = watch->await_shown([&](WindowId w) { return watch->transient_for(w) == chooser; },
                                        Deadline(1s));
    }
    ASSERT_TRUE(confirmation) << "no question about replacing the file";
    ASSERT_TRUE(input.focus(*confirmation, true));
    ASSERT_TRUE(input.key("alt+r"));  // "Replace"
  }

  // A 1 MiB download, held half-way by the server, accepted over the file
  // already there, with the accessibility bus up for reading the panel.
  void start_held_download_read_aloud() {
    bus->start_accessibility_bus();
    const std::string large(1 << 20, 'x');
    trusted->respond("/export", Response{.body = large,
                                         .content_type = "text/csv",
                                         .headers = {{"Content-Disposition", "attachment; filename=\"export.csv\""}},
                                         .hold_after = large.size() / 2});
    const auto chooser = start_download(Kind::attachment, with_accessibility());
    ASSERT_TRUE(chooser);
    ASSERT_NO_FATAL_FAILURE(accept_and_replace(*chooser));
  }

  std::optional<WindowId> window_of_page() { return find_window(x->display(), "Brindlex Vellumory", step_deadline()); }

  std::filesystem::path folder;
  std::filesystem::path existing;
};

struct DownloadCase {
  std::string label;
  Kind kind;
  Answer answer;
};
void PrintTo(const DownloadCase& value, std::ostream* out) { *out << value.label; }

class DownloadKindIntegration : public DownloadIntegration, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadKindIntegration, WritesOnlyWhatTheUserAccepted) {
  const auto& param = GetParam();
  trusted->respond("/export", Response{.body = new_content,
                                       .content_type = "text/csv; charset=utf-8",
                                       .headers = {{"Content-Disposition", "attachment; filename=\"export.csv\""}}});
  const auto chooser = start_download(param.kind);
  ASSERT_TRUE(chooser);

  if (param.answer == Answer::cancel) {
    ASSERT_TRUE(input.key("Escape"));
    ASSERT_TRUE(watch->await_gone(*chooser, step_deadline()));
    EXPECT_EQ(read_file(existing), old_content);
  } else {
    ASSERT_NO_FATAL_FAILURE(accept_and_replace(*chooser));
    EXPECT_TRUE(iterate_until([&] { return read_file(existing) == new_content; }, step_deadline()))
        << "the file holds: " << read_file(existing);
  }
  // Nothing else written beside it, finished or not.
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"export.csv"});
  EXPECT_FALSE(program->has_exited());
}

INSTANTIATE_TEST_SUITE_P(, DownloadKindIntegration,
                         ::testing::Values(DownloadCase{"AttachmentCancelled", Kind::attachment, Answer::cancel},
                                           DownloadCase{"AttachmentAccepted", Kind::attachment, Answer::accept},
                                           DownloadCase{"BlobCancelled", Kind::blob, Answer::cancel},
                                           DownloadCase{"BlobAccepted", Kind::blob, Answer::accept},
                                           DownloadCase{"DataCancelled", Kind::data, Answer::cancel},
                                           DownloadCase{"DataAccepted", Kind::data, Answer::accept}),
                         [](const auto& test) { return test.param.label; });

TEST_F(DownloadIntegration, BrokenTransferLeavesTheOldFileAndNoPartialFile) {
  const std::string large(1 << 20, 'x');
  trusted->respond("/export", Response{.body = large,
                                       .content_type = "text/csv",
                                       .headers = {{"Content-Disposition", "attachment; filename=\"export.csv\""}},
                                       .hold_after = large.size() / 2});
  const auto chooser = start_download(Kind::attachment);
  ASSERT_TRUE(chooser);
  ASSERT_NO_FATAL_FAILURE(accept_and_replace(*chooser));

  // The transfer is under way into a file of its own beside the old one...
  ASSERT_TRUE(iterate_until([&] { return names_in(folder).size() > 1; }, step_deadline()))
      << "the download never started writing";
  for (const auto& name : names_in(folder)) {
    if (name != "export.csv") {
      EXPECT_TRUE(name.starts_with(".export.csv.")) << name;
    }
  }
  // ...when the server goes away half-way.
  trusted->drop_held();
  EXPECT_TRUE(iterate_until([&] { return names_in(folder).size() == 1; }, step_deadline()))
      << "left behind: " << testing::PrintToString(names_in(folder));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"export.csv"});
  EXPECT_TRUE(read_file(existing) == old_content) << "the old file now holds " << read_file(existing).size()
                                                  << " bytes";
  EXPECT_FALSE(program->has_exited());
}

// A page that starts downloads one after another gets one save dialog,
// and a frame of another origin none without the user's click in it.
TEST_F(DownloadIntegration, ABurstAsksOnceAndAStrangerUnaskedNever) {
  const std::string blob_download = R"JS(
    const save = (name) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["x"], { type: "text/csv" }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
    };
  )JS";
  untrusted->serve("/cadre", untrusted_page(blob_download + "save('piege.csv'); t.report({ who: 'frame' });"));
  trusted->serve("/app", trusted_page(blob_download + R"JS(
    const frame = document.createElement("iframe");
    frame.src = )JS" + js(untrusted->url("/cadre")) + R"JS(;
    document.body.appendChild(frame);
    await new Promise((loaded) => frame.addEventListener("load", loaded, { once: true }));
    // Time for the frame's dialog to come first, if it were to.
    await new Promise((later) => setTimeout(later, 1000));
    for (let i = 1; i <= 5; ++i) save("rapport-" + i + ".csv");
    t.report({ who: "burst" });
  )JS"));
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("frame"));
  ASSERT_TRUE(await_report("burst"));
  const auto is_chooser = [&](WindowId w) { return watch->role(w) == chooser_role; };
  const auto chooser = watch->await_shown(is_chooser, step_deadline());
  ASSERT_TRUE(chooser) << "the application's first download asked nothing";
  ASSERT_TRUE(input.focus(*chooser, true));
  ASSERT_TRUE(input.key("Escape"));
  ASSERT_TRUE(watch->await_gone(*chooser, step_deadline()));
  EXPECT_FALSE(watch->await_shown(is_chooser, Deadline(3s))) << "another save dialog came after the first";
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"export.csv"});
  EXPECT_FALSE(program->has_exited());
}

// A screen reader hears a row when it comes and when it ends: the row is
// a notification, shown again at its end, and its bar is named after the
// file. Fermer gives the focus back to the page.
TEST_F(DownloadIntegration, RowIsAnnouncedAndGivesTheFocusBackToThePage) {
  ASSERT_NO_FATAL_FAILURE(start_held_download_read_aloud());

  const AccessibilityTree tree(program_env(std::nullopt));
  const auto row_saying = [](std::string_view text) {
    return [text](const AccessibleNode& node) {
      return node.at("role") == "notification" && has_state(node, "showing") &&
             names_below(node).find(text) != std::string::npos;
    };
  };
  const auto running = tree.await(row_saying("export.csv"), step_deadline());
  ASSERT_TRUE(running) << "no notification for the download in\n" << tree.outline();
  const auto* bar = find_node(*running, [](const AccessibleNode& node) { return node.at("role") == "progress bar"; });
  ASSERT_TRUE(bar) << names_below(*running);
  EXPECT_EQ(bar->at("name"), "Téléchargement de « export.csv »");

  trusted->drop_held();
  const auto failed = tree.await(row_saying("Échec du téléchargement de « export.csv »"), step_deadline());
  ASSERT_TRUE(failed) << "the end was not shown as a notification";
  EXPECT_FALSE(find_node(*failed, [](const AccessibleNode& node) { return node.at("role") == "progress bar" &&
                                                                           has_state(node, "showing"); }));

  // The user is in the page's field, clicks Fermer, and types on.
  const auto window = window_of_page();
  ASSERT_TRUE(window);
  ASSERT_TRUE(input.focus(*window, true));
  ASSERT_TRUE(input.click(*window, {170, 40}));
  ASSERT_TRUE(input.type("a"));
  ASSERT_TRUE(await_report("typed")) << "the field did not take the focus";
  const auto* dismiss = find_node(*failed, [](const AccessibleNode& node) {
    return node.at("role") == "push button" && node.at("name") == "Fermer" && has_state(node, "showing");
  });
  ASSERT_TRUE(dismiss && dismiss->contains("box")) << tree.outline();
  const auto& box = dismiss->at("box");
  ASSERT_TRUE(input.click(*window, {box[0].get<int>() + box[2].get<int>() / 2, box[1].get<int>() + box[3].get<int>() / 2}));
  ASSERT_TRUE(tree.await([](const AccessibleNode& node) { return node.at("role") == "frame"; }, step_deadline()));
  ASSERT_TRUE(input.type("b"));
  const auto typed = await_report("typed");
  ASSERT_TRUE(typed) << "the page did not get the focus back";
  EXPECT_EQ(typed->at("value"), "ab");
}

// A keyboard user on a row's Annuler when its transfer breaks off stays
// on the row, on its Fermer, instead of losing the focus with Annuler.
TEST_F(DownloadIntegration, KeyboardOnAnEndingRowStaysOnIt) {
  ASSERT_NO_FATAL_FAILURE(start_held_download_read_aloud());

  const AccessibilityTree tree(program_env(std::nullopt));
  const auto focused_button = [](std::string_view name) {
    return [name](const AccessibleNode& node) {
      return node.at("role") == "push button" && node.at("name") == name && has_state(node, "focused");
    };
  };
  ASSERT_TRUE(tree.await([](const AccessibleNode& node) { return node.at("role") == "notification"; },
                         step_deadline()));
  const auto window = window_of_page();
  ASSERT_TRUE(window);
  ASSERT_TRUE(input.focus(*window, true));
  bool on_cancel = false;
  for (int tab = 0; tab < 8 && !on_cancel; ++tab) {
    ASSERT_TRUE(input.key("Tab"));
    on_cancel = tree.await(focused_button("Annuler"), Deadline(1s)).has_value();
  }
  ASSERT_TRUE(on_cancel) << "Tab never reached Annuler in\n" << tree.outline();

  trusted->drop_held();
  EXPECT_TRUE(tree.await(focused_button("Fermer"), step_deadline()))
      << "the focus went with Annuler:\n" << tree.outline();
}

}  // namespace
}  // namespace brindlex::integration
