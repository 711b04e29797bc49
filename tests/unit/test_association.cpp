#include "desktop/association.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "temp_dir.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr std::string_view executable = "/opt/brindlex/brindlex-quorvy";
constexpr std::string_view entry_relative = ".local/share/applications/brindlex-quorvy.desktop";
constexpr std::string_view list_relative = ".config/mimeapps.list";
constexpr std::string_view block =
    "\n[Default Applications]\n"
    "text/markdown=brindlex-quorvy.desktop\n"
    "text/plain=brindlex-quorvy.desktop\n";

std::string success_text(std::string_view entry_path) {
  return "Associations créées : " + std::string(entry_path) + " (relancez le gestionnaire de fichiers)";
}

// A tool that cannot start: the association must not depend on it.
std::string missing_tool(const TempDir& dir) { return dir / "no-such-tool"; }

CommandResult associate(const TempDir& home, std::string_view exe = executable) {
  return associate_files_in(home.path().string(), exe, missing_tool(home));
}

TEST(AssociationEntry, WritesEightLinesWithQuotedExecutable) {
  const TempDir home;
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
  struct stat info {};
  ASSERT_EQ(::stat((home / entry_relative).c_str(), &info), 0);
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
  const std::string wanted = "\nExec=" + GetParam().line + " %f\n";
  EXPECT_NE(entry.find(wanted), std::string::npos) << entry;
}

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

TEST_P(AssociationList, AppendsTheBlockOnlyWithoutTheMarker) {
  const TempDir home;
  if (GetParam().before) {
    fs::create_directory(home / ".config");
    write_bytes(home / list_relative, *GetParam().before);
  }
  const auto result = associate(home);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, success_text(home / entry_relative));
  EXPECT_EQ(read_bytes(home / list_relative), GetParam().after);
  EXPECT_EQ(read_bytes(home / entry_relative), desktop_entry_text(executable));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationList,
    ::testing::Values(
        ListCase{"NoConfigFolder", std::nullopt, std::string(block)},
        ListCase{"EmptyList", "", std::string(block)},
        ListCase{"NoFinalLineFeed", "[Added Associations]\ntext/csv=tableur.desktop",
                 "[Added Associations]\ntext/csv=tableur.desktop" + std::string(block)},
        ListCase{"GroupWithoutMarker", "[Default Applications]\ntext/html=firefox.desktop\n",
                 "[Default Applications]\ntext/html=firefox.desktop\n" + std::string(block)},
        ListCase{"CarriageReturnsKept", "[Default Applications]\r\ntext/html=firefox.desktop\r\n",
                 "[Default Applications]\r\ntext/html=firefox.desktop\r\n" + std::string(block)},
        ListCase{"MarkerInComment", "# brindlex-quorvy.desktop\n", "# brindlex-quorvy.desktop\n"},
        ListCase{"MarkerInLongerName", "[Added Associations]\ntext/x-old=old-brindlex-quorvy.desktop;",
                 "[Added Associations]\ntext/x-old=old-brindlex-quorvy.desktop;"}),
    [](const auto& test) { return test.param.label; });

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

// Restores the current folder, which the empty-HOME case depends on.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : m_saved(fs::current_path()) { fs::current_path(folder); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() { fs::current_path(m_saved); }

 private:
  fs::path m_saved;
};

TEST(AssociationEmptyHome, WorksInTheCurrentFolder) {
  const TempDir dir;
  CommandResult result;
  {
    const CurrentFolder inside(dir.path());
    result = associate_files_in(std::string(), executable, missing_tool(dir));
  }
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, success_text(entry_relative));
  EXPECT_EQ(read_bytes(dir / entry_relative), desktop_entry_text(executable));
  EXPECT_EQ(read_bytes(dir / list_relative), block);
}

struct FailureCase {
  std::string label;
  std::function<void(const TempDir&)> prepare;
  bool home_set;
  std::string expected;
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
  const fs::file_type type = fs::symlink_status(path).type();
  return {type, type == fs::file_type::regular ? read_bytes(path) : std::string()};
}

TEST_P(AssociationFailure, StopsWithItsTextAndKeepsWhatWasThere) {
  const FailureCase& c = GetParam();
  const TempDir home;
  c.prepare(home);
  const std::optional<Snapshot> before =
      c.kept.empty() ? std::nullopt : std::optional<Snapshot>(snapshot(home / c.kept));

  const auto result = associate_files_in(c.home_set ? std::optional<std::string>(home.path().string()) : std::nullopt,
                                         executable, missing_tool(home));
  EXPECT_EQ(result, command_failure(c.expected));
  if (c.entry_written) {
    EXPECT_EQ(read_bytes(home / entry_relative), desktop_entry_text(executable));
  } else {
    EXPECT_FALSE(fs::is_regular_file(home / entry_relative));
  }
  if (before) {
    EXPECT_EQ(snapshot(home / c.kept), *before);
  }
}

void nothing(const TempDir&) {}
void make(const TempDir& home, std::string_view folder) { fs::create_directories(home / folder); }

INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationFailure,
    ::testing::Values(
        FailureCase{"HomeMissing", nothing, false, "HOME introuvable", false, ""},
        FailureCase{"ApplicationsUnderAFile", [](const TempDir& h) { write_bytes(h / ".local", "x"); }, true,
                    "mkdir: Not a directory (os error 20)", false, ".local"},
        FailureCase{"EntryIsAFolder", [](const TempDir& h) { make(h, entry_relative); }, true,
                    "écriture .desktop : Is a directory (os error 21)", false, ""},
        FailureCase{"ConfigIsAFile", [](const TempDir& h) { write_bytes(h / ".config", "pas un dossier"); }, true,
                    "mkdir: File exists (os error 17)", true, ".config"},
        FailureCase{"ListLinkIntoMissingFolder",
                    [](const TempDir& h) {
                      make(h, ".config");
                      fs::create_symlink(h / "absent/mimeapps.list", h / list_relative);
                    },
                    true, "écriture mimeapps : No such file or directory (os error 2)", true, std::string(list_relative)},
        FailureCase{"ListInvalidUtf8",
                    [](const TempDir& h) {
                      make(h, ".config");
                      write_bytes(h / list_relative, "[Default Applications]\ntext/csv=caf\xE9.desktop\n");
                    },
                    true, "lecture mimeapps : stream did not contain valid UTF-8", true, std::string(list_relative)},
        FailureCase{"ListUnreadable", [](const TempDir& h) { make(h, list_relative); }, true,
                    "lecture mimeapps : Is a directory (os error 21)", true, std::string(list_relative)}),
    [](const auto& test) { return test.param.label; });

struct ToolCase {
  std::string label;
  int exit_status;
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.label; }

class AssociationDatabaseTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(AssociationDatabaseTool, RunsOnTheApplicationsFolderWhateverItAnswers) {
  const TempDir home;
  const std::string tool = home / "refresh-tool";
  write_bytes(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\nexit " +
                        std::to_string(GetParam().exit_status) + "\n");
  fs::permissions(tool, fs::perms::owner_all);

  const auto result = associate_files_in(home.path().string(), executable, tool);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(read_bytes(home / "arguments"), (home / ".local/share/applications") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, AssociationDatabaseTool,
                         ::testing::Values(ToolCase{"Succeeds", 0}, ToolCase{"Fails", 3}),
                         [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace brindlex
