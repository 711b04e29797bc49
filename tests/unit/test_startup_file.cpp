/*
 * Follows a file named on the command line until it is handed over: capture_startup_file() turns
 * the arguments into an optional path, AppState holds it, and open_from_arg() reads the file and
 * answers an object with content and path. The path serves one call, whether the read succeeds or
 * fails; the next call answers null. Relative paths need a known current folder, which
 * CurrentFolder sets for the length of a test.
 */
#include "commands/startup_file.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "commands/startup_capture.hpp"
#include "case_names.hpp"
#include "expected_errors.hpp"
#include "temp_dir.hpp"
#include "watchdog.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

// Gives an unexpected success a text of its own, so that a comparison with the expected message
// fails readably and error() is not asked of a result that holds a value.
std::string failure_of(const CommandResult& result) { return result ? "(success)" : result.error(); }

// Changes the current folder of the whole process until the end of the scope. Declare it after the
// TempDir it enters: it is then destroyed first and leaves the folder before the TempDir goes. The
// destructor uses an error_code because an exception leaving it would end the program.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : m_saved(fs::current_path()) { fs::current_path(folder); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() {
    std::error_code ignored;
    fs::current_path(m_saved, ignored);
  }

 private:
  fs::path m_saved;
};

// --- start-up capture ------------------------------------------------------

struct CaptureCase {
  const char* name;
  std::vector<const char*> argv;  // relative to a prepared current folder
  std::optional<std::string_view> expected;
};

class StartupCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(StartupCapture, KeepsOnlyAFirstArgumentNamingARegularFile) {
  const TempDir dir;
  write_bytes(dir / "doc.txt", "un");
  write_bytes(dir / "autre.txt", "deux");
  fs::create_directory(dir / "dossier");
#if !defined(_WIN32)
  fs::create_symlink("doc.txt", dir / "lien.txt");
  fs::create_symlink("absent.txt", dir / "casse.txt");
#endif
  const CurrentFolder here(dir.path());

  EXPECT_EQ(capture_startup_file(GetParam().argv), GetParam().expected);
}

// The first element stands for the program name, so the second is the one examined.
// only_the_first_is_looked_at has a usable doc.txt in third place and still gives nothing, while
// relative_path_kept_as_given comes back with its dots instead of shortened to doc.txt.
std::vector<CaptureCase> capture_cases() {
  std::vector<CaptureCase> cases{
      {"nothing_at_all", {}, std::nullopt},
      {"no_argument", {"brindlex"}, std::nullopt},
      {"file", {"brindlex", "doc.txt"}, "doc.txt"},
      {"relative_path_kept_as_given", {"brindlex", "./dossier/../doc.txt"}, "./dossier/../doc.txt"},
      {"folder", {"brindlex", "dossier"}, std::nullopt},
      {"missing", {"brindlex", "absent.txt"}, std::nullopt},
      {"option_like_word", {"brindlex", "--option"}, std::nullopt},
      {"empty_argument", {"brindlex", ""}, std::nullopt},
      {"two_files_first_only", {"brindlex", "doc.txt", "autre.txt"}, "doc.txt"},
      {"only_the_first_is_looked_at", {"brindlex", "--option", "doc.txt"}, std::nullopt},
  };
#if defined(_WIN32)
  cases.push_back({"device", {"brindlex", "NUL"}, std::nullopt});
#else
  // Symbolic links need a privilege on Windows.
  cases.push_back({"link_to_file", {"brindlex", "lien.txt"}, "lien.txt"});
  cases.push_back({"broken_link", {"brindlex", "casse.txt"}, std::nullopt});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartupCapture, ::testing::ValuesIn(capture_cases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(StartupCapture, AbsolutePathKeptByteForByte) {
  const TempDir dir;
  write_bytes(dir / "doc.txt", "un");
  // The doubled slash names the same file but would vanish in a normalised path.
  const std::string path = dir.path().string() + "//doc.txt";
  const std::vector<const char*> argv{"brindlex", path.c_str()};

  EXPECT_EQ(capture_startup_file(argv), path);
}

// --- open_from_arg ----------------------------------------------------------

TEST(OpenFromArg, NullWhenNothingIsPending) {
  AppState state(std::nullopt);
  for (int call = 0; call < 2; ++call) {
    const CommandResult result = open_from_arg(state);
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result->is_null());
  }
}

TEST(OpenFromArg, HandsTheCapturedFileOverOnce) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, "\xEF\xBB\xBFligne \xC3\xA9\r\n");
  const std::vector<const char*> argv{"brindlex", path.c_str(), "ignored.txt"};
  AppState state(capture_startup_file(argv));

  const CommandResult first = open_from_arg(state);
  const CommandResult second = open_from_arg(state);

  ASSERT_TRUE(first) << first.error();
  // Compared as text, so the order of members counts as well as their values; the byte-order mark
  // and the CRLF must survive. Position 1 is just after the opening brace.
  EXPECT_EQ(first->dump(), nlohmann::json({{"content", "\xEF\xBB\xBFligne \xC3\xA9\r\n"}, {"path", path}}).dump());
  EXPECT_EQ(first->dump().find("\"content\""), 1u);  // content comes first
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(second->is_null());
}

struct OpenCase {
  const char* name;
  std::string_view bytes;
};

class OpenFromArgContent : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFromArgContent, RelativePathAndBytesComeBackUnchanged) {
  const TempDir dir;
  write_bytes(dir / "doc.txt", GetParam().bytes);
  const CurrentFolder here(dir.path());
  AppState state(std::string("doc.txt"));

  const CommandResult result = open_from_arg(state);

  ASSERT_TRUE(result) << result.error();
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(*result, (nlohmann::json{{"content", GetParam().bytes}, {"path", "doc.txt"}}));
}

INSTANTIATE_TEST_SUITE_P(Contents, OpenFromArgContent,
                         ::testing::Values(OpenCase{"empty", ""}, OpenCase{"text", "caf\xC3\xA9\n"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(OpenFromArg, PathThatIsNotUtf8IsRepairedInTheAnswer) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows paths come from UTF-16 text, which always converts to UTF-8";
#endif
  const TempDir dir;
  write_bytes(dir / "caf\xE9.txt", "x");
  // E9 followed by a full stop is not valid UTF-8. The file is found by its real bytes, since its
  // content comes back, while the path in the answer has U+FFFD, bytes EF BF BD, in place of E9:
  // JSON text has to be valid UTF-8.
  AppState state(dir / "caf\xE9.txt");

  const CommandResult result = open_from_arg(state);

  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->at("path"), dir / "caf\xEF\xBF\xBD.txt");
  EXPECT_EQ(result->at("content"), "x");
}

struct OpenFailureCase {
  const char* name;
  void (*prepare)(const std::string& path);  // after the capture
  std::string io_error;
};

class OpenFromArgFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFromArgFailure, FailsOnceThenAnswersNull) {
  const testing::Watchdog watchdog;
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, "x");
  const std::vector<const char*> argv{"brindlex", path.c_str()};
  AppState state(capture_startup_file(argv));
  // The capture saw a regular file, so the path is pending; the change comes before the first
  // read, which must cope with it.
  GetParam().prepare(path);

  const CommandResult first = open_from_arg(state);
  const CommandResult second = open_from_arg(state);

  EXPECT_EQ(failure_of(first), "Lecture impossible de " + path + " : " + GetParam().io_error);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(second->is_null());
}

std::vector<OpenFailureCase> open_failure_cases() {
  std::vector<OpenFailureCase> cases{
      {"deleted_after_start", [](const std::string& path) { fs::remove(path); }, testing::missing_file_error()},
      {"not_utf8", [](const std::string& path) { write_bytes(path, "cr\xE8me"); },
       "stream did not contain valid UTF-8"},
      {"replaced_by_a_folder",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       testing::folder_error()},
  };
#if !defined(_WIN32)
  // Nobody writes to it: answered at once, not waited on.
  cases.push_back({"replaced_by_a_pipe",
                   [](const std::string& path) {
                     fs::remove(path);
                     ::mkfifo(path.c_str(), 0600);
                   },
                   testing::not_a_regular_file_error()});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Causes, OpenFromArgFailure, ::testing::ValuesIn(open_failure_cases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(OpenFromArg, OverlappingCallsDeliverTheFileToExactlyOne) {
  const TempDir dir;
  write_bytes(dir / "doc.txt", "contenu");
  for (int round = 0; round < 50; ++round) {
    // A new state per round, as the previous one has handed over its path.
    AppState state(dir / "doc.txt");
    // A gate of a mutex and a condition, not std::latch: the MinGW
    // library's atomic wait can miss its wake-up and hang under Wine.
    std::mutex gate;
    std::condition_variable opened;
    int arrived = 0;
    CommandResult results[2];
    std::vector<std::thread> callers;
    for (auto& result : results) {
      callers.emplace_back([&] {
        {
          std::unique_lock lock(gate);
          // The first thread waits with arrived at 1; the second makes it 2, wakes the first and
          // passes at once because the condition already holds. The condition also guards against
          // waking without a notice.
          if (++arrived == 2) opened.notify_all();
          opened.wait(lock, [&] { return arrived == 2; });
        }
        // Outside the lock, or the two calls would run one after the other and could not overlap.
        result = open_from_arg(state);
      });
    }
    // The threads refer to locals of this round, so they must end before those are read or
    // destroyed.
    for (auto& caller : callers) caller.join();

    ASSERT_TRUE(results[0] && results[1]);
    // Different answers to is_null() mean that one call got the file and the other got null; equal
    // answers mean it was lost or delivered twice.
    ASSERT_NE(results[0]->is_null(), results[1]->is_null()) << "round " << round;
    const auto& delivered = results[0]->is_null() ? *results[1] : *results[0];
    EXPECT_EQ(delivered.at("content"), "contenu");
  }
}

}  // namespace
}  // namespace brindlex
