/*
 * Checks how Markdown and plain text files are tied to the program: a desktop entry is written,
 * mimeapps.list is edited, and then a database tool is run. Apart from the Exec line suite, which
 * only looks at an entry's text, the tests build an AssociationSetup over a TempDir, call
 * associate_files_in and compare its answer and the files left behind. Nothing is read from the
 * real environment, since HOME, the XDG folders, the executable and the tool all come in through
 * the setup. The failure suite depends on the order of the steps: the entry is already in place
 * when the list fails.
 */
#include "desktop/association.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "child_process.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr std::string_view executable = "/opt/brindlex/brindlex-quorvy";
// This path and the next are relative to HOME and hold as long as no XDG variable moves them.
constexpr std::string_view entry_relative = ".local/share/applications/brindlex-quorvy.desktop";
constexpr std::string_view list_relative = ".config/mimeapps.list";
// What a list without our groups gains.
constexpr std::string_view fresh_groups =
    "[Default Applications]\n"
    "text/markdown=brindlex-quorvy.desktop;\n"
    "text/plain=brindlex-quorvy.desktop;\n"
    "\n"
    "[Added Associations]\n"
    "text/markdown=brindlex-quorvy.desktop;\n"
    "text/plain=brindlex-quorvy.desktop;\n";

// The path is expected exactly as the program built it, so it is relative when HOME is empty.
std::string success_text(std::string_view entry_path) {
  return "Associations créées : " + std::string(entry_path) + " (relancez le gestionnaire de fichiers)";
}

// HOME is `home`, no XDG variable is set, and the database tool cannot
// start: the association must not depend on it.
AssociationSetup setup_in(const std::optional<std::string>& home, const TempDir& dir,
                          std::string_view exe = executable) {
  // Tests then change single fields of the returned setup: the XDG folders, the tool or its time
  // limit.
  return {.environment = {.home = home}, .executable = std::string(exe), .database_tool = dir / "no-such-tool"};
}

// The temporary folder itself serves as HOME, so results can be found with home / entry_relative
// and home / list_relative.
CommandResult associate(const TempDir& home, std::string_view exe = executable) {
  return associate_files_in(setup_in(home.path().string(), home, exe));
}

TEST(AssociationEntry, WritesEightLinesWithQuotedExecutable) {
  const TempDir home;
  // The space in the folder name is what forces the quotes in the Exec line below.
  const auto result = associate(home, "/opt/Brindlex Vellumory/brindlex-quorvy");
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, success_text(home / entry_relative));

  EXPECT_EQ(read_bytes(home / entry_relative),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Brindlex Quorvy\n"
            "Exec=\"/opt/Brindlex Vellumory/brindlex-quorvy\" %f\n"
            "MimeType=text/markdown;text/plain;\n"
            "Terminal=false\n"
            "Categories=Utility;Spreadsheet;\n"
            "Icon=brindlex-quorvy\n");
  // The word struct is needed because the function stat has the same name and hides the type.
  struct stat info {};
  ASSERT_EQ(::stat((home / entry_relative).c_str(), &info), 0);
  // The mask 0111 covers the execute bits of owner, group and others; the entry must carry none of
  // them.
  EXPECT_EQ(info.st_mode & 0111, 0u);
}

struct ExecCase {
  std::string label;
  std::string executable;
  std::string line;  // as written in the file
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExecCase& c, std::ostream* out) { *out << c.label; }

class AssociationExecLine : public ::testing::TestWithParam<ExecCase> {};

TEST_P(AssociationExecLine, QuotesOnlyWhatTheLauncherWouldSplit) {
  const std::string entry = desktop_entry_text(GetParam().executable);
  // The line feed in front ties the match to the start of a line, and the %f with its line feed
  // ties it to the end, so missing or surplus quotes fail the search.
  const std::string wanted = "\nExec=" + GetParam().line + " %f\n";
  EXPECT_NE(entry.find(wanted), std::string::npos) << entry;
}

// Two layers of escaping add up. Inside quotes a backslash is doubled, and the file's own string
// rules double each again, so one backslash ends up as four; a double quote, dollar or backtick
// gets two in front. A line feed or tab becomes a single backslash with n or t, and still needs
// the quotes. A percent sign is doubled because the launcher reads it as a field code, but it does
// not call for quotes by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationExecLine,
    ::testing::Values(ExecCase{"Plain", "/opt/brindlex/brindlex-quorvy", "/opt/brindlex/brindlex-quorvy"},
                      ExecCase{"Fallback", "brindlex-quorvy", "brindlex-quorvy"},
                      ExecCase{"NonAscii", "/home/léa/\xEF\xBF\xBD/bq", "/home/léa/\xEF\xBF\xBD/bq"},
                      ExecCase{"Space", "/home/léa/Mes Programmes/bq", "\"/home/léa/Mes Programmes/bq\""},
                      ExecCase{"SingleQuoteAndParens", "/opt/it's (v2)/bq", "\"/opt/it's (v2)/bq\""},
                      ExecCase{"DoubleQuote", "/opt/a\"b/bq", "\"/opt/a\\\\\"b/bq\""},
                      ExecCase{"DollarAndBacktick", "/opt/$x`y/bq", "\"/opt/\\\\$x\\\\`y/bq\""},
                      ExecCase{"Backslash", "/opt/a\\b/bq", "\"/opt/a\\\\\\\\b/bq\""},
                      ExecCase{"Newline", "/opt/a\nb/bq", "\"/opt/a\\nb/bq\""},
                      ExecCase{"Tab", "/opt/a\tb/bq", "\"/opt/a\\tb/bq\""},
                      ExecCase{"Percent", "/opt/100%/bq", "/opt/100%%/bq"},
                      ExecCase{"PercentAndSpace", "/opt/100 %/bq", "\"/opt/100 %%/bq\""}),
    [](const auto& test) { return test.param.label; });

struct ListCase {
  std::string label;
  std::optional<std::string> before;  // nullopt: no .config folder at all
  std::string after;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.label; }

class AssociationList : public ::testing::TestWithParam<ListCase> {};

TEST_P(AssociationList, PutsTheEntryFirstInOneGroupEach) {
  const TempDir home;
  // An unset value leaves .config missing, so the call has to create it, whereas an empty string
  // puts an empty list in place.
  if (GetParam().before) {
    fs::create_directory(home / ".config");
    write_bytes(home / list_relative, *GetParam().before);
  }
  const auto result = associate(home);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, success_text(home / entry_relative));
  // The whole file is compared, so comments, blank lines and foreign groups have to come through
  // unchanged and in their order.
  EXPECT_EQ(read_bytes(home / list_relative), GetParam().after);
  EXPECT_EQ(read_bytes(home / entry_relative), desktop_entry_text(executable));
}

// Within a group, an existing key gets our entry moved to the front: ghostwriter;ours becomes
// ours;ghostwriter. A missing key goes after the group's last key, before any trailing comment or
// blank line. In Removed Associations our entry is taken out, and a key left with no value
// disappears, as text/plain does there while text/markdown keeps okular. A repeated group is
// folded into the first one together with its foreign keys. Entries are compared by whole name, so
// old-brindlex-quorvy.desktop is not taken for ours.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationList,
    ::testing::Values(
        ListCase{"NoConfigFolder", std::nullopt, std::string(fresh_groups)},
        ListCase{"EmptyList", "", std::string(fresh_groups)},
        ListCase{"NoFinalLineFeed", "[Added Associations]\ntext/csv=tableur.desktop",
                 "[Added Associations]\n"
                 "text/csv=tableur.desktop\n"
                 "text/markdown=brindlex-quorvy.desktop;\n"
                 "text/plain=brindlex-quorvy.desktop;\n"
                 "\n"
                 "[Default Applications]\n"
                 "text/markdown=brindlex-quorvy.desktop;\n"
                 "text/plain=brindlex-quorvy.desktop;\n"},
        ListCase{"GroupsEditedInPlace",
                 "# Réglages de Léa\n"
                 "[Default Applications]\n"
                 "text/html=firefox.desktop\n"
                 "text/markdown=ghostwriter.desktop;brindlex-quorvy.desktop;\n"
                 "image/png=eog.desktop\n"
                 "\n"
                 "# associations ajoutées à la main\n"
                 "[Added Associations]\n"
                 "text/plain=gedit.desktop;\n"
                 "# fin des ajouts\n"
                 "\n"
                 "[Removed Associations]\n"
                 "text/markdown=brindlex-quorvy.desktop;okular.desktop;\n"
                 "text/plain=brindlex-quorvy.desktop\n"
                 "[Réglages]\n"
                 "clé=valeur\n",
                 "# Réglages de Léa\n"
                 "[Default Applications]\n"
                 "text/html=firefox.desktop\n"
                 "text/markdown=brindlex-quorvy.desktop;ghostwriter.desktop;\n"
                 "image/png=eog.desktop\n"
                 "text/plain=brindlex-quorvy.desktop;\n"
                 "\n"
                 "# associations ajoutées à la main\n"
                 "[Added Associations]\n"
                 "text/plain=brindlex-quorvy.desktop;gedit.desktop;\n"
                 "text/markdown=brindlex-quorvy.desktop;\n"
                 "# fin des ajouts\n"
                 "\n"
                 "[Removed Associations]\n"
                 "text/markdown=okular.desktop;\n"
                 "[Réglages]\n"
                 "clé=valeur\n"},
        // What earlier versions of the program appended after a group of
        // the same name.
        ListCase{"RepeatedGroupMerged",
                 "[Default Applications]\n"
                 "text/html=firefox.desktop\n"
                 "\n"
                 "[Default Applications]\n"
                 "text/markdown=brindlex-quorvy.desktop\n"
                 "text/plain=brindlex-quorvy.desktop\n"
                 "application/pdf=evince.desktop\n",
                 "[Default Applications]\n"
                 "text/html=firefox.desktop\n"
                 "text/markdown=brindlex-quorvy.desktop;\n"
                 "text/plain=brindlex-quorvy.desktop;\n"
                 "application/pdf=evince.desktop\n"
                 "\n"
                 "[Added Associations]\n"
                 "text/markdown=brindlex-quorvy.desktop;\n"
                 "text/plain=brindlex-quorvy.desktop;\n"},
        // Naming the entry is not making it the default.
        ListCase{"NameOnlyInACommentAndALongerName",
                 "# brindlex-quorvy.desktop\n"
                 "[Default Applications]\n"
                 "text/plain=old-brindlex-quorvy.desktop\n",
                 "# brindlex-quorvy.desktop\n"
                 "[Default Applications]\n"
                 "text/plain=brindlex-quorvy.desktop;old-brindlex-quorvy.desktop;\n"
                 "text/markdown=brindlex-quorvy.desktop;\n"
                 "\n"
                 "[Added Associations]\n"
                 "text/markdown=brindlex-quorvy.desktop;\n"
                 "text/plain=brindlex-quorvy.desktop;\n"}),
    [](const auto& test) { return test.param.label; });

// The second call meets its own output: our entry already stands first in both groups, so nothing
// may be added, doubled or moved.
TEST(AssociationRepeat, SecondCallChangesNothing) {
  const TempDir home;
  const auto first = associate(home);
  ASSERT_TRUE(first.has_value()) << first.error();
  const std::string entry = read_bytes(home / entry_relative);
  const std::string list = read_bytes(home / list_relative);

  EXPECT_EQ(associate(home), first);
  EXPECT_EQ(read_bytes(home / entry_relative), entry);
  EXPECT_EQ(read_bytes(home / list_relative), list);
}

// Restores the current folder, which relative paths depend on.
class CurrentFolder {
 public:
  // The initialiser saves the old folder before the body changes it; the reverse order would save
  // the new one.
  explicit CurrentFolder(const fs::path& folder) : m_saved(fs::current_path()) { fs::current_path(folder); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() { fs::current_path(m_saved); }

 private:
  fs::path m_saved;
};

// Every regular file under `dir`, relative to it.
std::set<std::string> files_under(const TempDir& dir) {
  std::set<std::string> files;
  // Only files enter the set, so folders created on the way to them do not show up in the
  // comparisons.
  for (const auto& item : fs::recursive_directory_iterator(dir.path())) {
    if (item.is_regular_file()) files.insert(fs::relative(item.path(), dir.path()).string());
  }
  return files;
}

struct PlaceCase {
  std::string label;
  bool home_set;  // HOME is the test folder's "home"
  // As set in XDG_DATA_HOME and XDG_CONFIG_HOME; a value starting with '/'
  // is taken under the test folder.
  std::optional<std::string> data_home;
  std::optional<std::string> config_home;
  // An empty entry marks a row that must fail, and the list field is then not looked at.
  std::string entry;  // under the test folder; empty when the call fails
  std::string list;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.label; }

class AssociationPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(AssociationPlaces, FollowTheXdgVariablesAndHome) {
  const PlaceCase& c = GetParam();
  const TempDir dir;
  const auto place = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
    // The text is joined with + because the path operator / would drop the test folder in front of
    // a value that starts with a slash. With /xdg/data the result is the test folder followed by
    // /xdg/data, while an empty or relative value passes through as it is.
    if (value && value->starts_with('/')) return dir.path().string() + *value;
    return value;
  };
  // Without home_set HOME is absent, which is not the same as empty: an empty HOME is accepted
  // further down.
  AssociationSetup setup = setup_in(c.home_set ? std::optional<std::string>(dir / "home") : std::nullopt, dir);
  setup.environment.data_home = place(c.data_home);
  setup.environment.config_home = place(c.config_home);

  CommandResult result;
  {
    // A relative value would land here if it were used.
    const CurrentFolder inside(dir.path());
    // The inner block puts the old folder back before the checks, which use absolute paths under
    // the test folder.
    result = associate_files_in(setup);
  }
  if (c.entry.empty()) {
    EXPECT_EQ(result, command_failure("HOME introuvable"));
    // Even with XDG_DATA_HOME set, no entry may appear: both target folders have to be known
    // before the first file is written.
    EXPECT_EQ(files_under(dir), std::set<std::string>());
    return;
  }
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, success_text(dir / c.entry));
  // Comparing the full set also catches a stray file, such as one under xdg/data when that
  // relative value should have been ignored.
  EXPECT_EQ(files_under(dir), (std::set<std::string>{c.entry, c.list}));
  EXPECT_EQ(read_bytes(dir / c.list), fresh_groups);
}

// Each XDG variable replaces its own folder only: XDG_DATA_HOME takes the place of .local/share
// and XDG_CONFIG_HOME that of .config. HOME is needed as soon as one of the two has no usable
// value, as the last row shows, and not at all when both are absolute.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationPlaces,
    ::testing::Values(
        PlaceCase{"Defaults", true, std::nullopt, std::nullopt, "home/.local/share/applications/brindlex-quorvy.desktop",
                  "home/.config/mimeapps.list"},
        PlaceCase{"BothSet", true, "/xdg/données", "/xdg/réglages", "xdg/données/applications/brindlex-quorvy.desktop",
                  "xdg/réglages/mimeapps.list"},
        PlaceCase{"EmptyValuesIgnored", true, "", "", "home/.local/share/applications/brindlex-quorvy.desktop",
                  "home/.config/mimeapps.list"},
        PlaceCase{"RelativeValuesIgnored", true, "xdg/data", "xdg/config",
                  "home/.local/share/applications/brindlex-quorvy.desktop", "home/.config/mimeapps.list"},
        PlaceCase{"OnlyConfigSet", true, std::nullopt, "/xdg/config",
                  "home/.local/share/applications/brindlex-quorvy.desktop", "xdg/config/mimeapps.list"},
        PlaceCase{"NoHomeNeeded", false, "/xdg/data", "/xdg/config", "xdg/data/applications/brindlex-quorvy.desktop",
                  "xdg/config/mimeapps.list"},
        PlaceCase{"HomeNeededButMissing", false, "/xdg/data", std::nullopt, "", ""}),
    [](const auto& test) { return test.param.label; });

// An empty HOME counts as set, unlike an empty XDG variable, and gives paths relative to the
// current folder.
TEST(AssociationEmptyHome, WorksInTheCurrentFolder) {
  const TempDir dir;
  CommandResult result;
  {
    const CurrentFolder inside(dir.path());
    result = associate_files_in(setup_in(std::string(), dir));
  }
  ASSERT_TRUE(result.has_value()) << result.error();
  // The answer holds the bare relative path, while the checks below prefix the test folder because
  // the old current folder is back by then.
  EXPECT_EQ(*result, success_text(entry_relative));
  EXPECT_EQ(read_bytes(dir / entry_relative), desktop_entry_text(executable));
  EXPECT_EQ(read_bytes(dir / list_relative), fresh_groups);
}

struct FailureCase {
  std::string label;
  // Sets up the obstacle in the still empty home folder before the call.
  std::function<void(const TempDir&)> prepare;
  bool home_set;
  std::string expected;
  // Shows how far the call got. The entry is written before the config folder and the list are
  // touched, so a failure in those later steps leaves a complete entry behind.
  bool entry_written;
  std::string kept;  // relative path left exactly as prepared, if any
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class AssociationFailure : public ::testing::TestWithParam<FailureCase> {};

struct Snapshot {
  fs::file_type type;
  std::string bytes;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const std::string& path) {
  // The link itself is examined, not its target, so replacing a dangling link with a regular file
  // would show as a changed type. For anything but a regular file the bytes stay empty and the
  // type alone is compared.
  const fs::file_type type = fs::symlink_status(path).type();
  return {type, type == fs::file_type::regular ? read_bytes(path) : std::string()};
}

TEST_P(AssociationFailure, StopsWithItsTextAndKeepsWhatWasThere) {
  const FailureCase& c = GetParam();
  const TempDir home;
  c.prepare(home);
  // Taken after prepare and before the call, so it records the obstacle as the call finds it.
  const std::optional<Snapshot> before =
      c.kept.empty() ? std::nullopt : std::optional<Snapshot>(snapshot(home / c.kept));

  const auto result =
      associate_files_in(setup_in(c.home_set ? std::optional<std::string>(home.path().string()) : std::nullopt, home));
  EXPECT_EQ(result, command_failure(c.expected));
  if (c.entry_written) {
    EXPECT_EQ(read_bytes(home / entry_relative), desktop_entry_text(executable));
  } else {
    // Asks for a regular file rather than for mere existence, because the EntryIsAFolder case has
    // put a folder at that very path.
    EXPECT_FALSE(fs::is_regular_file(home / entry_relative));
  }
  if (before) {
    EXPECT_EQ(snapshot(home / c.kept), *before);
  }
}

void nothing(const TempDir&) {}
// Creates missing parents too. Given entry_relative or list_relative, it makes a folder where the
// program expects a file.
void make(const TempDir& home, std::string_view folder) { fs::create_directories(home / folder); }

// The obstacles lie in the kind of thing found at a path or in its content, not in permission
// bits, so these failures also occur when root runs the tests. The start of each text names the
// failed step: mkdir, écriture for writing or lecture for reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationFailure,
    ::testing::Values(
        FailureCase{"HomeMissing", nothing, false, "HOME introuvable", false, ""},
        FailureCase{"ApplicationsUnderAFile", [](const TempDir& h) { write_bytes(h / ".local", "x"); }, true,
                    "mkdir: Not a directory (os error 20)", false, ".local"},
        FailureCase{"EntryIsAFolder", [](const TempDir& h) { make(h, entry_relative); }, true,
                    "écriture .desktop : Is a directory (os error 21)", false, ""},
        FailureCase{"ConfigIsAFile", [](const TempDir& h) { write_bytes(h / ".config", "pas un dossier"); }, true,
                    "mkdir: Not a directory (os error 20)", true, ".config"},
        FailureCase{"ListLinkIntoMissingFolder",
                    [](const TempDir& h) {
                      make(h, ".config");
                      // Reading through the dangling link finds no file, which passes for a list
                      // that does not exist yet. The failure comes at the writing step, since the
                      // folder absent is missing, and the link has to survive it.
                      fs::create_symlink(h / "absent/mimeapps.list", h / list_relative);
                    },
                    true, "écriture mimeapps : No such file or directory (os error 2)", true, std::string(list_relative)},
        FailureCase{"ListInvalidUtf8",
                    [](const TempDir& h) {
                      make(h, ".config");
                      // The single byte E9 would open a longer sequence in UTF-8, but a full stop
                      // follows, so the text is invalid. The list has to stay as it is rather than
                      // be rewritten with replaced characters.
                      write_bytes(h / list_relative, "[Default Applications]\ntext/csv=caf\xE9.desktop\n");
                    },
                    true, "lecture mimeapps : stream did not contain valid UTF-8", true, std::string(list_relative)},
        FailureCase{"ListUnreadable", [](const TempDir& h) { make(h, list_relative); }, true,
                    "lecture mimeapps : Is a directory (os error 21)", true, std::string(list_relative)}),
    [](const auto& test) { return test.param.label; });

// A database tool made of a shell script.
std::string tool_script(const TempDir& dir, std::string_view body) {
  const std::string tool = dir / "update-desktop-database";
  write_bytes(tool, "#!/bin/sh\n" + std::string(body));
  // A newly written file has no execute bit, and without one the script could not be started.
  fs::permissions(tool, fs::perms::owner_all);
  return tool;
}

struct ToolCase {
  std::string label;
  int exit_status;
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.label; }

class AssociationDatabaseTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(AssociationDatabaseTool, RunsOnTheApplicationsFolderWhateverItAnswers) {
  const TempDir home;
  AssociationSetup setup = setup_in(home.path().string(), home);
  // The script writes each argument on a line of its own into a file beside itself, finding the
  // folder through $0, and then ends with the status under test.
  setup.database_tool = tool_script(home, "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\nexit " +
                                              std::to_string(GetParam().exit_status) + "\n");

  const auto result = associate_files_in(setup);
  ASSERT_TRUE(result.has_value()) << result.error();
  // One line with one path shows that the tool got the applications folder and no other argument.
  EXPECT_EQ(read_bytes(home / "arguments"), (home / ".local/share/applications") + "\n");
}

// Status 3 must not turn the answer into a failure; a missing tool is ignored likewise in the
// tests above.
INSTANTIATE_TEST_SUITE_P(Cases, AssociationDatabaseTool,
                         ::testing::Values(ToolCase{"Succeeds", 0}, ToolCase{"Fails", 3}),
                         [](const auto& test) { return test.param.label; });

// Gone, or dead and waiting to be collected by whoever inherited it.
bool has_ended(const std::string& pid) {
  // The file of a process that is gone cannot be opened and reads as empty, which counts as ended.
  const std::string stat = read_bytes("/proc/" + pid + "/stat");
  // The process name stands in parentheses and may itself contain a closing one, so the search
  // runs from the end. In a line such as 1234 (sleep) Z 1, the state letter comes two characters
  // after the match.
  const std::size_t state = stat.rfind(") ");
  return stat.empty() || (state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0);
}

TEST(AssociationDatabaseToolLimit, OneThatNeverEndsIsStoppedWithWhatItStarted) {
  using namespace std::chrono_literals;
  // Declared first so that its alarm covers the whole test. Its 20 seconds lie above the 10
  // allowed below, so a slow call fails the check and only a stuck one ends the process.
  const testing::Watchdog watchdog;
  const TempDir home;
  AssociationSetup setup = setup_in(home.path().string(), home);
  // The shell waits on a child of its own, which must be stopped too.
  setup.database_tool = tool_script(home, "sleep 60 &\necho $! > \"$(dirname \"$0\")/child\"\nwait\n");
  // Keeps the test short, yet leaves the shell time to start its child and write down the process
  // number.
  setup.tool_time_limit = 1s;

  const auto start = std::chrono::steady_clock::now();
  const auto result = associate_files_in(setup);
  // The bound lies well between the limit of 1 second and the 60 seconds of the sleep, so waiting
  // for the child to finish by itself cannot pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // Running out of time is reported as a failure, unlike a tool that ends with a bad status.
  EXPECT_EQ(result, command_failure(setup.database_tool + " ne s'est pas terminé à temps et a été arrêté"));
  // The tool runs last, so both files are already complete when it is stopped.
  EXPECT_EQ(read_bytes(home / entry_relative), desktop_entry_text(executable));
  EXPECT_EQ(read_bytes(home / list_relative), fresh_groups);

  std::string child = read_bytes(home / "child");
  // The final line feed shows that echo wrote the whole number, not just that the file exists.
  ASSERT_TRUE(child.ends_with('\n')) << "the tool never started its child";
  // The line feed has to go because the number becomes part of a path under /proc.
  child.pop_back();
  // The kill is sent at once but may take a moment to land.
  for (int tries = 0; tries < 100 && !has_ended(child); ++tries) std::this_thread::sleep_for(20ms);
  // By now the loop has allowed up to 100 waits of 20 ms, about 2 seconds in all.
  EXPECT_TRUE(has_ended(child)) << "process " << child << " outlived the tool";
}

}  // namespace
}  // namespace brindlex
