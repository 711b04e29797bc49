/*
 * Runs the folder listing and the folder test of commands/folders.hpp against real entries made in
 * temporary folders. Listings are compared as whole JSON arrays, so a missing, extra or misplaced
 * name fails the test, and failures are compared by their full message. The parameterized suites
 * take a suffix with its names, or a function that builds a path with the outcome expected for it.
 * The suffix cases share one folder filled before the first of them, while the other tests make
 * their own. Where Windows and Linux offer different kinds of entry, the preprocessor picks the
 * ones to create.
 */
#include "commands/folders.hpp"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "expected_errors.hpp"
#include "temp_dir.hpp"
#if !defined(_WIN32)
#include "child_process.hpp"
#endif

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;
using Names = std::vector<std::string>;

// Turns both outcomes into text, so that a single EXPECT_EQ checks the failure and its message: an
// unexpected success shows up as "(success)" in the report.
std::string failure_of(const CommandResult& result) { return result ? "(success)" : result.error(); }

// An empty list becomes the empty array [], not null, which the cases that expect no match rely
// on.
nlohmann::json names_json(const Names& names) { return nlohmann::json(names); }

// --- which entries are listed ----------------------------------------------

// One folder holding every kind of entry the suffix and type rules tell apart.
class ListDirSuffix : public ::testing::TestWithParam<std::pair<std::string_view, Names>> {
 protected:
  // Runs once for the whole suite; the cases only read the folder, so their order does not matter.
  static void SetUpTestSuite() {
    s_dir = new TempDir;
    const TempDir& d = *s_dir;
    // Each name probes one rule: "autres.MD" differs by case, "notes.md.bak" holds the suffix but
    // does not end with it, ".md" is nothing but the suffix, and "readmemd" ends with "md" without
    // the dot.
    for (const char* name : {"notes.md", "autres.MD", "notes.md.bak", ".md", "readmemd"}) write_bytes(d / name, "x");
    // The name matches ".md" but the entry is a folder, so it must be missing from the results:
    // the suffix alone is not enough.
    fs::create_directory(d / "old.md");
#if defined(_WIN32)
    // Symbolic links need a privilege on Windows and a folder holds no
    // pipe; a second name of a regular file is listed as the link is.
    fs::create_hard_link(d / "notes.md", d / "link.md");
#else
    fs::create_symlink("notes.md", d / "link.md");       // link to a regular file: listed
    fs::create_symlink("old.md", d / "dirlink.md");      // link to a folder
    fs::create_symlink("absent.md", d / "broken.md");    // dangling link
    // The link names itself, so following it fails with an error instead of finding nothing; that
    // one entry must be left out without failing the whole listing.
    fs::create_symlink("loop.md", d / "loop.md");        // cannot be examined at all
    ::mkfifo((d / "pipe.md").c_str(), 0600);             // neither file nor folder
#endif
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  // Static because GoogleTest builds a new fixture object for each case; the pointer is valid only
  // between SetUpTestSuite and TearDownTestSuite.
  static TempDir* s_dir;
};
TempDir* ListDirSuffix::s_dir = nullptr;

TEST_P(ListDirSuffix, ListsMatchingRegularFilesSorted) {
  const CommandResult result = list_dir(s_dir->path().string(), std::string(GetParam().first));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, names_json(GetParam().second));
}

// For ".md", three of the shared names remain: "autres.MD" fails on case, "notes.md.bak" on its
// ending and "readmemd" on the dot. "longer.notes.md" is longer than every name in the folder, so
// it checks that a suffix which cannot fit simply matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Suffixes, ListDirSuffix,
    ::testing::Values(std::pair<std::string_view, Names>{".md", {".md", "link.md", "notes.md"}},
                      std::pair<std::string_view, Names>{"md", {".md", "link.md", "notes.md", "readmemd"}},
                      std::pair<std::string_view, Names>{
                          "", {".md", "autres.MD", "link.md", "notes.md", "notes.md.bak", "readmemd"}},
                      std::pair<std::string_view, Names>{".MD", {"autres.MD"}},
                      std::pair<std::string_view, Names>{"longer.notes.md", {}},
                      std::pair<std::string_view, Names>{".txt", {}}));

// In byte order "10.md" precedes "9.md" because '1' is below '9', capitals precede small letters,
// and "a.md" precedes "ab" because '.' is below 'b'. The accented name starts with byte C3, above
// 'z', and so comes last.
TEST(ListDir, SortsByBytesWithoutLocale) {
  const TempDir dir;
  for (const char* name : {"B.md", "a.md", "C.md", "9.md", "10.md", "z.md", "\xC3\xA9.md", "ab", "a"}) {
    write_bytes(dir / name, "");
  }

  const CommandResult result = list_dir(dir.path().string(), "");

  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, names_json({"10.md", "9.md", "B.md", "C.md", "a", "a.md", "ab", "z.md", "\xC3\xA9.md"}));
}

TEST(ListDir, EmptyFolderGivesEmptyArray) {
  const TempDir dir;
  const CommandResult result = list_dir(dir.path().string(), ".md");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, nlohmann::json::array());
}

TEST(ListDir, NamesThatAreNotUtf8AreRepairedBeforeTheSuffixTest) {
  const TempDir dir;
#if defined(_WIN32)
  // Windows names are UTF-16: a lone surrogate is what UTF-8 cannot carry.
  const HANDLE file = ::CreateFileW((dir.path() / L"caf\xD800.md").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system takes no name with a lone surrogate";
  ::CloseHandle(file);
#else
  // A lone E9 byte followed by '.' is not valid UTF-8; the listing shows it as U+FFFD, the bytes
  // EF BF BD.
  write_bytes(dir / "caf\xE9.md", "x");
#endif

  const CommandResult by_md = list_dir(dir.path().string(), ".md");
  // The suffix holds the replacement character itself, which is not in the name on disk: it can
  // match only if the name is repaired before the comparison.
  const CommandResult by_replacement = list_dir(dir.path().string(), "\xEF\xBF\xBD.md");

  ASSERT_TRUE(by_md) << by_md.error();
  ASSERT_TRUE(by_replacement) << by_replacement.error();
  EXPECT_EQ(*by_md, names_json({"caf\xEF\xBF\xBD.md"}));
  EXPECT_EQ(*by_replacement, *by_md);
}

TEST(ListDir, RelativePathGivesBareNames) {
  const TempDir dir;
  fs::create_directory(dir / "sous");
  write_bytes(dir / "sous/a.md", "x");
  const fs::path saved = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before the assertions: a
  // failed ASSERT returns at once and would leave later tests in this folder.
  fs::current_path(dir.path());

  const CommandResult result = list_dir("sous", ".md");

  fs::current_path(saved);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, names_json({"a.md"}));
}

TEST(ListDir, SkipsEntriesWhoseInformationCannotBeRead) {
#if defined(_WIN32)
  GTEST_SKIP() << "a folder that may be listed but not searched, and a child run as another user, are Linux's";
#else
  // Root reads everything; an unprivileged child sees a folder it may list
  // but not search, so no entry in it can be examined.
  const TempDir dir;
  // Lets the child, once it runs as another user, pass through the outer folder, so that only
  // "verrou" blocks it. There, under root, the child falls under the last digit of 0744, read
  // without search; otherwise it is the owner, and 0644 gives it the same.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  fs::create_directory(dir / "verrou");
  write_bytes(dir / "verrou/a.md", "x");
  // Readable but not searchable by whoever runs the listing.
  ASSERT_EQ(::chmod((dir / "verrou").c_str(), ::geteuid() == 0 ? 0744 : 0644), 0);

  // The child's outcome comes back as one string: "[" for an empty listing, "[a.md;" if the entry
  // were listed, and an error text otherwise, so the three cannot be confused.
  const std::string report = testing::report_from_child([&]() -> std::string {
    if (!testing::drop_privileges()) return "cannot drop privileges";
    // The empty suffix matches every name, so only the failed examination can keep "a.md" out.
    const auto names = list_files_with_suffix(dir / "verrou", "");
    std::string text = names ? "[" : "error: " + names.error();
    if (names) {
      for (const auto& name : *names) text += name + ";";
    }
    return text;
  });
  ::chmod((dir / "verrou").c_str(), 0755);

  EXPECT_EQ(report, "[");  // listed without error, and empty
#endif
}

struct ListFailureCase {
  const char* name;
  // A plain function pointer, which lambdas without captures convert to; it runs inside the test,
  // once the temporary folder exists, and creates what the case needs there.
  std::string (*make_path)(const TempDir&);
  std::string io_error;
};

class ListDirFailure : public ::testing::TestWithParam<ListFailureCase> {};

TEST_P(ListDirFailure, NamesThePathAndTheCause) {
  const TempDir dir;
  const std::string path = GetParam().make_path(dir);

  // The path is expected exactly as it was passed, even when empty or holding a NUL, since
  // std::string joins and compares by length.
  EXPECT_EQ(failure_of(list_dir(path, "")),
            "Lecture du dossier " + path + " impossible : " + GetParam().io_error);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ListDirFailure,
    ::testing::Values(
        ListFailureCase{"file",
                        [](const TempDir& d) {
                          write_bytes(d / "f.md", "x");
                          return d / "f.md";
                        },
                        testing::not_a_folder_error()},
        ListFailureCase{"missing", [](const TempDir& d) { return d / "absent"; }, testing::missing_file_error()},
        ListFailureCase{"empty", [](const TempDir&) { return std::string(); }, testing::empty_path_error()},
        // Cut at the NUL, the path would name the existing folder.
        ListFailureCase{"nul_in_path", [](const TempDir& d) { return d.path().string() + '\0' + "x"; },
                        "file name contained an unexpected NUL byte"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// --- dir_exists --------------------------------------------------------------

struct DirExistsCase {
  const char* name;
  std::string (*make_path)(const TempDir&);
  bool expected;
};

class DirExists : public ::testing::TestWithParam<DirExistsCase> {};

TEST_P(DirExists, TrueOnlyForAFolder) {
  const TempDir dir;
  EXPECT_EQ(is_directory(GetParam().make_path(dir)), GetParam().expected);
}

// A function builds the list because the cases differ by platform, and preprocessor directives
// inside the arguments of a macro have undefined behaviour. The path ending in a NUL would name
// the existing folder if it were cut there, and give true instead of false.
std::vector<DirExistsCase> dir_exists_cases() {
  std::vector<DirExistsCase> cases{
      {"folder", [](const TempDir& d) { return d.path().string(); }, true},
      {"regular_file",
       [](const TempDir& d) {
         write_bytes(d / "f", "x");
         return d / "f";
       },
       false},
      {"missing", [](const TempDir& d) { return d / "absent"; }, false},
      {"empty", [](const TempDir&) { return std::string(); }, false},
      {"nul_after_a_folder", [](const TempDir& d) { return d.path().string() + '\0'; }, false},
  };
#if defined(_WIN32)
  // NUL is a reserved device name on Windows: it can be opened without being created, yet it is no
  // folder.
  cases.push_back({"device", [](const TempDir&) { return std::string("NUL"); }, false});
#else
  // Symbolic links need a privilege on Windows.
  cases.push_back({"link_to_folder",
                   [](const TempDir& d) {
                     fs::create_directory(d / "real");
                     // The relative target is resolved from the folder that holds the link, not
                     // from the current one, so it reaches the "real" folder made just before.
                     fs::create_directory_symlink("real", d / "link");
                     return d / "link";
                   },
                   true});
  cases.push_back({"broken_link",
                   [](const TempDir& d) {
                     fs::create_symlink("absent", d / "broken");
                     return d / "broken";
                   },
                   false});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Paths, DirExists, ::testing::ValuesIn(dir_exists_cases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex
