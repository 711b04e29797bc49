/*
 * Exercises read_text_file() and write_text_file() on real files: text must pass through byte for
 * byte, and a failure must come back as a message. A failed read names the path and the cause, a
 * failed write the cause alone. For failures a table holds functions that prepare the obstacle,
 * where one is needed, and return the path to try. Pipes, sockets and devices must be refused
 * without waiting, and a Watchdog stands over the failure tests because a mistake there could
 * block.
 */
#include "commands/text_files.hpp"

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "base/file_reader.hpp"
#include "expected_errors.hpp"
#include "temp_dir.hpp"
#include "watchdog.hpp"

namespace brindlex {
namespace {

using namespace testing;  // the expected error texts
using testing::read_bytes;
using testing::TempDir;
using testing::Watchdog;
using testing::write_bytes;

std::string failure_of(const CommandResult& result) { return result ? "(success)" : result.error(); }

#if !defined(_WIN32)
// Has the signature of make_path, so the tables can name it directly. It throws if the pipe cannot
// be made, since a missing file would give a different error from the one under test.
std::string make_fifo(const TempDir& dir) {
  const std::string path = dir / "fifo";
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return path;
}

std::string make_socket(const TempDir& dir) {
  const std::string path = dir / "socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy() adds no terminator; the zeroed address and the last byte held back supply it.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // bind() creates the socket's entry in the folder, and closing the descriptor does not remove
  // it, so the path still names a socket for the test.
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error("bind failed");
  return path;
}
#endif

// Declare it after the TempDir whose folder it enters, so that the old folder is current again
// before the TempDir is destroyed.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : m_saved(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(m_saved, ignored);
  }

 private:
  std::filesystem::path m_saved;
};

// --- reading -------------------------------------------------------------

struct ReadCase {
  const char* name;
  // A view, because nul_byte_is_text is three bytes long and a C string would end after its first.
  std::string_view bytes;
};

class ReadTextFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTextFile, ReturnsTheBytesUnchanged) {
  const TempDir dir;
  const std::string path = dir / "file.txt";
  write_bytes(path, GetParam().bytes);

  const CommandResult result = read_text_file(path);

  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(result->is_string());
  EXPECT_EQ(result->get<std::string>(), GetParam().bytes);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Contents, ReadTextFile,
    ::testing::Values(ReadCase{"empty", ""}, ReadCase{"byte_order_mark", "\xEF\xBB\xBFtitre\n"},
                      ReadCase{"crlf_kept", "un\r\ndeux\r\n"}, ReadCase{"blank_not_trimmed", "  \n\t "},
                      ReadCase{"non_ascii", "Caf\xC3\xA9 \xE2\x80\x94 \xF0\x9D\x84\x9E\n"},
                      ReadCase{"nul_byte_is_text", "a\0b"sv}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct ReadFailureCase {
  const char* name;
  // A function rather than a text, because the folder exists only once the test runs. A plain
  // pointer accepts lambdas as long as they capture nothing.
  std::string (*make_path)(const TempDir&);  // prepares the folder, returns the path to read
  std::string io_error;
};

class ReadTextFileFailure : public ::testing::TestWithParam<ReadFailureCase> {};

TEST_P(ReadTextFileFailure, NamesThePathAndTheCause) {
  const Watchdog watchdog;  // a pipe or a device must not keep the call waiting
  const TempDir dir;
  const std::string path = GetParam().make_path(dir);

  EXPECT_EQ(failure_of(read_text_file(path)), "Lecture impossible de " + path + " : " + GetParam().io_error);
}

std::vector<ReadFailureCase> read_failure_cases() {
  std::vector<ReadFailureCase> cases{
      {"latin1",
       [](const TempDir& d) {
         write_bytes(d / "latin1.txt", "caf\xE9 cr\xE8me");
         return d / "latin1.txt";
       },
       "stream did not contain valid UTF-8"},
      {"sequence_cut_at_end",
       [](const TempDir& d) {
         // E2 82 opens the three-byte euro sign, and the file ends before its last byte.
         write_bytes(d / "cut.txt", "euro \xE2\x82");
         return d / "cut.txt";
       },
       "stream did not contain valid UTF-8"},
      {"missing", [](const TempDir& d) { return d / "missing.txt"; }, missing_file_error()},
      {"folder", [](const TempDir& d) { return d.path().string(); }, folder_error()},
      {"file_used_as_folder",
       [](const TempDir& d) {
         write_bytes(d / "plain.txt", "x");
         return d / "plain.txt/inner.txt";
       },
       file_used_as_folder_error()},
      // Cut at the NUL, the path would name an existing file.
      {"nul_in_path",
       [](const TempDir& d) {
         write_bytes(d / "a", "secret");
         // The division comes first and gives a string, to which the NUL and b are then added;
         // written as one C string, the path would lose what follows the NUL.
         return d / "a" + '\0' + "b";
       },
       "file name contained an unexpected NUL byte"},
      // Holes take no room on disk, but would take memory once read.
      {"sparse_file_above_the_limit",
       [](const TempDir& d) {
         write_bytes(d / "creux.txt", "");
         // The file is created empty first because resize_file() needs an existing one; it then
         // ends 1,048,576 bytes above read_size_limit.
         std::filesystem::resize_file(d / "creux.txt", read_size_limit + (1u << 20));
         return d / "creux.txt";
       },
       file_too_large_error_text()},
  };
#if defined(_WIN32)
  // Devices by their reserved names, which the system finds in any folder
  // on older versions, and a pipe's path: none may be opened.
  const std::vector<ReadFailureCase> devices{
      {"device_nul", [](const TempDir&) { return std::string("NUL"); }, not_a_regular_file_error()},
      {"device_console", [](const TempDir&) { return std::string("CON"); }, not_a_regular_file_error()},
      {"device_space_path", [](const TempDir&) { return std::string("\\\\.\\NUL"); },
       not_a_regular_file_error()},
      {"pipe_path", [](const TempDir&) { return std::string("\\\\.\\pipe\\brindlex-nobody"); },
       not_a_regular_file_error()},
      // Replaced by U+FFFD, the path could name another file.
      {"path_not_utf8", [](const TempDir& d) { return d.path().string() + "\\caf\xE9.txt"; },
       os_error_text(ERROR_NO_UNICODE_TRANSLATION)},
  };
#else
  const std::vector<ReadFailureCase> devices{
      // Nobody writes to the pipe: reading it would wait forever.
      {"pipe_without_writer", make_fifo, not_a_regular_file_error()},
      {"endless_device", [](const TempDir&) { return std::string("/dev/zero"); }, not_a_regular_file_error()},
      {"empty_device", [](const TempDir&) { return std::string("/dev/null"); }, not_a_regular_file_error()},
      {"socket", make_socket, not_a_regular_file_error()},
      {"link_to_pipe",
       [](const TempDir& d) {
         // The link itself is not a pipe, only its target is, so the check has to apply to what
         // the link leads to.
         make_fifo(d);
         std::filesystem::create_symlink("fifo", d / "lien");
         return d / "lien";
       },
       not_a_regular_file_error()},
  };
#endif
  cases.insert(cases.end(), devices.begin(), devices.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Causes, ReadTextFileFailure, ::testing::ValuesIn(read_failure_cases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(ReadTextFile, LargeFileComesBackWholeAndCheckedToItsLastByte) {
  const TempDir dir;
  // One line is 21 bytes, so blocks sized by a power of two end at shifting places in it: with
  // 4096-byte blocks the seventh ends at 28,672, which is offset 7 of a line, between the two
  // bytes of its first accented letter. Whole lines are added until 6,291,456 bytes are reached,
  // giving 299,594 lines and no cut character at the end.
  std::string text;
  while (text.size() < (6u << 20)) text += "ligne \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84\n";
  write_bytes(dir / "grand.txt", text);
  // The one bad byte comes last, so a check that stops early or skips the final block would miss
  // it.
  write_bytes(dir / "fin.txt", text + "\xE9");

  const CommandResult whole = read_text_file(dir / "grand.txt");
  ASSERT_TRUE(whole) << whole.error();
  // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print both texts of six mebibytes
  // on failure.
  EXPECT_TRUE(whole->get_ref<const std::string&>() == text);
  EXPECT_EQ(failure_of(read_text_file(dir / "fin.txt")),
            "Lecture impossible de " + (dir / "fin.txt") + " : stream did not contain valid UTF-8");
}

// --- writing -------------------------------------------------------------

struct WriteCase {
  const char* name;
  // Empty means that no file is there beforehand, which is not the same as an empty file.
  std::optional<std::string_view> old_bytes;
  std::string_view content;
};

class WriteTextFile : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTextFile, LeavesExactlyTheNewContent) {
  const TempDir dir;
  const std::string path = dir / "out.txt";
  if (GetParam().old_bytes) write_bytes(path, *GetParam().old_bytes);

  const CommandResult result = write_text_file(path, std::string(GetParam().content));

  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->is_null());
  // Compares the whole file, so leftovers show: court has 5 bytes and replaces 24, of which 19
  // would remain without truncation.
  EXPECT_EQ(read_bytes(path), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, WriteTextFile,
    ::testing::Values(WriteCase{"creates_missing_file", std::nullopt, "nouveau\n"},
                      WriteCase{"shorter_over_longer_leaves_no_tail", "un texte bien plus long\n", "court"},
                      WriteCase{"longer_over_shorter", "x", "un texte plus long \xC3\xA9\n"},
                      WriteCase{"empty_over_existing", "ancien contenu", ""},
                      WriteCase{"bom_and_crlf_kept", "x", "\xEF\xBB\xBFun\r\ndeux\r\n"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(WriteTextFile, ReadThenWriteReproducesTheBytes) {
  const TempDir dir;
  const std::string bytes = "\xEF\xBB\xBF" "titre\r\nligne \xC3\xA9\r\n";
  write_bytes(dir / "in.txt", bytes);

  const CommandResult read = read_text_file(dir / "in.txt");
  ASSERT_TRUE(read) << read.error();
  ASSERT_TRUE(write_text_file(dir / "out.txt", read->get<std::string>()));

  EXPECT_EQ(read_bytes(dir / "out.txt"), bytes);
}

struct WriteFailureCase {
  const char* name;
  std::string (*make_path)(const TempDir&);
  std::string io_error;
  // Names what a mistaken write would leave behind; nullptr when the case has nothing to look for.
  const char* must_not_exist;  // relative to the folder, or nullptr
};

class WriteTextFileFailure : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteTextFileFailure, ReportsTheCauseWithoutThePath) {
  const Watchdog watchdog;
  const TempDir dir;
  const std::string path = GetParam().make_path(dir);

  // The literal is split because c is a hexadecimal digit: joined, it would be read as part of the
  // escape before it.
  EXPECT_EQ(failure_of(write_text_file(path, "contenu")), "\xC3\x89" "criture impossible : " + GetParam().io_error);
  if (GetParam().must_not_exist != nullptr) {
    EXPECT_FALSE(std::filesystem::exists(dir / GetParam().must_not_exist));
  }
}

// For nul_in_path a path cut at the NUL would create a file named a, so its absence is checked.
// new_name_ending_in_slash asks for a folder by its slash, and must leave nothing called nouveau.
std::vector<WriteFailureCase> write_failure_cases() {
  std::vector<WriteFailureCase> cases{
      {"missing_folder_not_created", [](const TempDir& d) { return d / "absent/out.txt"; }, missing_folder_error(),
       "absent"},
      {"folder", [](const TempDir& d) { return d.path().string(); }, folder_error(), nullptr},
      {"nul_in_path", [](const TempDir& d) { return d / "a" + '\0' + "b"; },
       "file name contained an unexpected NUL byte", "a"},
      {"new_name_ending_in_slash", [](const TempDir& d) { return d / "nouveau/"; }, folder_error(), "nouveau"},
  };
#if defined(_WIN32)
  const std::vector<WriteFailureCase> others{
      {"device", [](const TempDir&) { return std::string("NUL"); }, not_a_regular_file_error(), nullptr},
      {"device_in_a_folder", [](const TempDir& d) { return d / "CON"; }, not_a_regular_file_error(), nullptr},
      {"pipe_path", [](const TempDir&) { return std::string("\\\\.\\pipe\\brindlex-nobody"); },
       not_a_regular_file_error(), nullptr},
  };
#else
  // Opening a pipe for writing normally waits for a reader, hence the Watchdog in the test.
  // Opening /dev/null would succeed and the text would be lost.
  const std::vector<WriteFailureCase> others{
      {"pipe_without_reader", make_fifo, not_a_regular_file_error(), nullptr},
      {"device", [](const TempDir&) { return std::string("/dev/null"); }, not_a_regular_file_error(), nullptr},
      {"links_in_a_loop",
       [](const TempDir& d) {
         // A link may be created before its target exists. The two then lead to each other, so
         // following either one never reaches a file.
         std::filesystem::create_symlink("b", d / "a");
         std::filesystem::create_symlink("a", d / "b");
         return d / "a";
       },
       "Too many levels of symbolic links (os error 40)", nullptr},
  };
#endif
  cases.insert(cases.end(), others.begin(), others.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Causes, WriteTextFileFailure, ::testing::ValuesIn(write_failure_cases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(TextFiles, RelativePathsStartAtTheCurrentFolder) {
  const TempDir dir;
  const CurrentFolder here(dir.path());

  // Each direction pairs the relative name with a helper that uses the full path, so a wrong
  // starting folder cannot cancel itself out.
  ASSERT_TRUE(write_text_file("relatif.txt", "ici"));
  EXPECT_EQ(read_bytes(dir / "relatif.txt"), "ici");

  write_bytes(dir / "autre.txt", "l\xC3\xA0");
  const CommandResult read = read_text_file("autre.txt");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->get<std::string>(), "l\xC3\xA0");
}

}  // namespace
}  // namespace brindlex
