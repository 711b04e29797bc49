// The whole-file writer on Windows: what the Linux writer's tests check of
// failures and races, through the Windows calls.
#include "base/file_writer.hpp"
#include "base/scratch_journal.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "expected_errors.hpp"
#include "temp_dir.hpp"
#include "writer_contents.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::failure_of;
using testing::new_content;
using testing::old_content;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Every name in the folder, so that a file left behind shows.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(fs::path(path).c_str()); }

// --- failures at every step ----------------------------------------------

enum class Step { data, flush, close, replace, move };

// The real calls, except that the nth call of one step fails once with the
// given error. Data goes a few bytes per call, so that a failing write
// comes after part of the data, as on a disk that fills up.
WriteCalls failing_at(Step step, int nth, DWORD error) {
  auto seen = std::make_shared<int>(0);
  auto fails = [=](Step now) {
    if (now != step || ++*seen != nth) return false;
    ::SetLastError(error);
    return true;
  };
  WriteCalls calls;
  calls.write = [=](void* file, const char* data, std::uint32_t size, std::uint32_t* written) {
    return !fails(Step::data) && system_calls::write(file, data, std::min<std::uint32_t>(size, 1000), written);
  };
  calls.flush = [=](void* file) { return !fails(Step::flush) && system_calls::flush(file); };
  calls.close = [=](void* file) {
    const bool closed = system_calls::close(file);  // closed all the same, as the system does
    return !fails(Step::close) && closed;
  };
  calls.replace = [=](const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
    return !fails(Step::replace) && system_calls::replace(replaced, replacement, backup);
  };
  calls.move_to_free_name = [=](const wchar_t* from, const wchar_t* to) {
    return !fails(Step::move) && system_calls::move_to_free_name(from, to);
  };
  return calls;
}

enum class Destination {
  existing,     // replaced
  hard_linked,  // rewritten in place after a copy
  missing,
};

struct FaultCase {
  const char* name;
  Destination destination;
  Step step;
  int nth;
  DWORD error;
};

class WriteFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriteFault, LeavesTheOldFileAsItWasAndNothingBehind) {
  const FaultCase& c = GetParam();
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  if (c.destination != Destination::missing) write_bytes(path, old_content);
  if (c.destination == Destination::hard_linked) fs::create_hard_link(path, dir / "alias.txt");
  const auto names_before = names_in(dir.path());

  const auto result = write_whole_file(path, new_content(), failing_at(c.step, c.nth, c.error));

  EXPECT_EQ(failure_of(result), os_error_text(static_cast<int>(c.error)));
  EXPECT_EQ(names_in(dir.path()), names_before) << "a file was left behind or removed";
  if (c.destination != Destination::missing) {
    EXPECT_TRUE(read_bytes(path) == old_content) << "the old content is lost";
  }
  if (c.destination == Destination::hard_linked) {
    EXPECT_TRUE(read_bytes(dir / "alias.txt") == old_content);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WriteFault,
    ::testing::Values(FaultCase{"existing_data", Destination::existing, Step::data, 3, ERROR_DISK_FULL},
                      FaultCase{"existing_flush", Destination::existing, Step::flush, 1, ERROR_IO_DEVICE},
                      FaultCase{"existing_close", Destination::existing, Step::close, 1, ERROR_IO_DEVICE},
                      FaultCase{"existing_replace", Destination::existing, Step::replace, 1,
                                ERROR_SHARING_VIOLATION},
                      // The copy's data, then the rewrite's data, then its flush.
                      FaultCase{"hard_linked_copy", Destination::hard_linked, Step::data, 1, ERROR_DISK_FULL},
                      FaultCase{"hard_linked_rewrite", Destination::hard_linked, Step::data, 3, ERROR_DISK_FULL},
                      FaultCase{"hard_linked_flush", Destination::hard_linked, Step::flush, 2, ERROR_IO_DEVICE},
                      FaultCase{"missing_data", Destination::missing, Step::data, 1, ERROR_DISK_FULL},
                      FaultCase{"missing_flush", Destination::missing, Step::flush, 1, ERROR_IO_DEVICE},
                      FaultCase{"missing_close", Destination::missing, Step::close, 1, ERROR_IO_DEVICE},
                      FaultCase{"missing_move", Destination::missing, Step::move, 1, ERROR_ACCESS_DENIED}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The replacement can fail after the old file has moved to the backup
// name and before the new one took its place; the old one is put back.
TEST(WriteWholeFile, ReplacementStoppedHalfWayPutsTheOldFileBack) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  WriteCalls calls;
  calls.replace = [](const wchar_t* replaced, const wchar_t*, const wchar_t* backup) {
    ::MoveFileExW(replaced, backup, 0);
    ::SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return false;
  };

  const auto result = write_whole_file(path, new_content(), calls);

  EXPECT_EQ(failure_of(result), os_error_text(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
  EXPECT_TRUE(read_bytes(path) == old_content);
}

// A sync client or an editor that puts its own file in the name while
// the save is being written: its file is kept, never overwritten.
TEST(WriteWholeFile, NeverOverwritesAFilePutInTheNameMeanwhile) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  const std::string other = dir / "sync.tmp";
  write_bytes(path, old_content);
  WriteCalls calls;
  calls.flush = [&](void* file) {
    write_bytes(other, "version du client");
    ::MoveFileExW(std::filesystem::path(other).c_str(), std::filesystem::path(path).c_str(), MOVEFILE_REPLACE_EXISTING);
    return system_calls::flush(file);
  };

  const auto result = write_whole_file(path, new_content(), calls);

  EXPECT_EQ(failure_of(result), replaced_meanwhile_text);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
  EXPECT_EQ(read_bytes(path), "version du client");
}

// A move that is made but whose flush fails has put the new content in
// place: the write is done, not reported as failed.
TEST(WriteWholeFile, MoveMadeButNotFlushedIsNoFailedWrite) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  WriteCalls calls;
  calls.move_to_free_name = [](const wchar_t* from, const wchar_t* to) {
    ::MoveFileExW(from, to, 0);
    ::SetLastError(ERROR_IO_DEVICE);
    return false;
  };

  const auto result = write_whole_file(path, "neuf", calls);

  EXPECT_EQ(failure_of(result), "(success)");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
  EXPECT_EQ(read_bytes(path), "neuf");
}

TEST(WriteWholeFile, NewFileNeverTakesThePlaceOfOneCreatedMeanwhile) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  WriteCalls calls;
  calls.move_to_free_name = [&path](const wchar_t* from, const wchar_t* to) {
    write_bytes(path, "de quelqu'un d'autre");  // another program, just before the name is taken
    return system_calls::move_to_free_name(from, to);
  };

  const auto result = write_whole_file(path, new_content(), calls);

  EXPECT_EQ(failure_of(result), testing::name_taken_error());
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
  EXPECT_EQ(read_bytes(path), "de quelqu'un d'autre");
}

// --- a run killed half-way, and the next start ----------------------------

constexpr const char* killed_write_variable = "BRINDLEX_KILLED_WRITE";

// Runs in a child process only, started by the tests below: writes the
// file named in the variable ("<I or R>|<file>|<journal>"), and is killed
// for real half-way through the new content: for a file rewritten in
// place (I), once the copy of its old content is flushed.
TEST(KilledWriteChild, WritesAndIsKilledHalfWay) {
  const char* variable = std::getenv(killed_write_variable);
  if (variable == nullptr) GTEST_SKIP() << "run by the killed-run tests only";
  const std::string spec(variable);
  const bool in_place = spec.starts_with("I|");
  const std::size_t bar = spec.find('|', 2);
  const std::string path = spec.substr(2, bar - 2);
  const ScratchJournal journal(fs::path(spec.substr(bar + 1)));
  WriteCalls calls;
  calls.journal = &journal;
  bool copy_flushed = false;
  int writes = 0;
  calls.flush = [&](void* file) {
    copy_flushed = true;
    return system_calls::flush(file);
  };
  calls.write = [&](void* file, const char* data, std::uint32_t size, std::uint32_t* written) {
    if ((copy_flushed || !in_place) && ++writes == 3) ::TerminateProcess(::GetCurrentProcess(), 9);
    return system_calls::write(file, data, std::min<std::uint32_t>(size, 1000), written);
  };
  (void)write_whole_file(path, std::string(10000, 'b'), calls);
}

// Runs that child on `path`; answers its exit status.
DWORD write_killed_half_way(const std::string& path, const fs::path& journal_folder, bool in_place) {
  const std::string spec = (in_place ? "I|" : "R|") + path + "|" + journal_folder.string();
  ::SetEnvironmentVariableA(killed_write_variable, spec.c_str());
  std::wstring program(MAX_PATH, L'\0');
  program.resize(::GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  std::wstring command = L"\"" + program + L"\" --gtest_filter=KilledWriteChild.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started =
      ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableA(killed_write_variable, nullptr);
  if (!started) return ::GetLastError();
  ::WaitForSingleObject(process.hProcess, 60000);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

// A run killed while filling the hidden file of a replacement leaves it
// beside the file; the next start removes it, and the file is the old one.
TEST(KilledReplacement, TheNextStartRemovesTheHiddenFile) {
  const TempDir dir;
  const std::string path = dir / "classeur.md";
  write_bytes(path, old_content);
  const fs::path journal_folder = dir.path() / "notes";

  ASSERT_EQ(write_killed_half_way(path, journal_folder, false), 9u) << "the child was not killed half-way";
  ASSERT_EQ(names_in(dir.path()).size(), 3u) << "no hidden file was left";

  EXPECT_EQ(ScratchJournal(journal_folder).sweep(), 1u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"classeur.md", "notes"}));
  EXPECT_TRUE(read_bytes(path) == old_content);
  EXPECT_TRUE(fs::is_empty(journal_folder));
}

// A run killed in the middle of rewriting a file in place leaves it torn;
// the next start puts the old content back and leaves nothing behind.
TEST(KilledInPlaceRewrite, TheNextStartPutsTheOldContentBack) {
  const TempDir dir;
  const std::string path = dir / "classeur.md";
  const std::string old_text(20000, 'a');
  write_bytes(path, old_text);
  fs::create_hard_link(path, dir / "alias.md");
  const fs::path journal_folder = dir.path() / "notes";

  ASSERT_EQ(write_killed_half_way(path, journal_folder, true), 9u) << "the child was not killed half-way";
  ASSERT_TRUE(read_bytes(path) != old_text) << "the rewrite had not begun";

  EXPECT_EQ(ScratchJournal(journal_folder).sweep(), 1u);
  EXPECT_TRUE(read_bytes(path) == old_text) << "the file is still torn";
  EXPECT_TRUE(read_bytes(dir / "alias.md") == old_text);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"alias.md", "classeur.md", "notes"}));
  EXPECT_TRUE(fs::is_empty(journal_folder));
}

// Whom the file behind `handle` lets in: whether its list is protected from
// what its folder passes on, and the users its entries name.
struct Access {
  bool is_protected = false;
  std::vector<std::string> users;
};

std::string sid_text(PSID sid) {
  LPSTR text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return "?";
  std::string copy(text);
  ::LocalFree(text);
  return copy;
}

Access access_of(HANDLE handle) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Access access;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return access;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  access.is_protected = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (::GetAce(dacl, i, &ace) && static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      access.users.push_back(sid_text(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart));
    }
  }
  ::LocalFree(descriptor);
  return access;
}

std::string current_user() {
  HANDLE token = nullptr;
  ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
  std::vector<unsigned char> user(256);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
  ::CloseHandle(token);
  return sid_text(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

// Whether files made in `folder` keep the access list given at creation:
// Windows does, Wine makes one of its own from the file's Unix mode.
bool keeps_access_lists(const fs::path& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                             nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const HANDLE probe = ::CreateFileW((folder / "sonde").c_str(), GENERIC_READ | GENERIC_WRITE, 0, &attributes,
                                     CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ::LocalFree(descriptor);
  if (probe == INVALID_HANDLE_VALUE) return false;
  const bool kept = access_of(probe).is_protected;
  ::CloseHandle(probe);
  return kept;
}

// As on Linux, where it is created readable by its owner alone: until it
// takes the old file's place and access list, the new content is the
// user's, whoever else the folder would let read a new file.
TEST(WriteWholeFile, NewContentForAnExistingFileIsTheUsersAloneUntilItReplacesIt) {
  const TempDir dir;
  if (!keeps_access_lists(dir.path())) GTEST_SKIP() << "this system does not keep a new file's access list (Wine)";
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  std::optional<Access> seen;
  WriteCalls calls;
  calls.flush = [&seen](void* file) {
    seen = access_of(file);
    return system_calls::flush(file);
  };

  ASSERT_TRUE(write_whole_file(path, new_content(), calls));

  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->is_protected);
  EXPECT_EQ(seen->users, std::vector<std::string>{current_user()});
  EXPECT_TRUE(read_bytes(path) == new_content());
}

// --- what the replaced file keeps ------------------------------------------

Access access_of(const std::string& path) {
  const HANDLE file = ::CreateFileW(fs::path(path).c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  const Access access = access_of(file);
  ::CloseHandle(file);
  return access;
}

TEST(WriteWholeFile, ReplacedFileKeepsItsAccessList) {
  const TempDir dir;
  if (!keeps_access_lists(dir.path())) GTEST_SKIP() << "this system does not keep a file's access list (Wine)";
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  // Its own list, apart from the folder's: everyone may read it, the
  // user may do anything.
  const std::wstring list = L"D:P(A;;FR;;;WD)(A;;FA;;;" + fs::path(current_user()).wstring() + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(list.c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
  const bool set = ::SetFileSecurityW(fs::path(path).c_str(), DACL_SECURITY_INFORMATION, descriptor);
  ::LocalFree(descriptor);
  ASSERT_TRUE(set);
  const Access before = access_of(path);

  ASSERT_TRUE(write_whole_file(path, new_content()));

  const Access after = access_of(path);
  EXPECT_TRUE(after.is_protected);
  EXPECT_EQ(after.users, before.users);
  EXPECT_TRUE(read_bytes(path) == new_content());
}

TEST(WriteWholeFile, FileWithOtherNamesIsRewrittenForAllOfThem) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content + std::string(8000, 'o'));
  fs::create_hard_link(path, dir / "alias.txt");

  ASSERT_TRUE(write_whole_file(path, new_content()));

  EXPECT_TRUE(read_bytes(path) == new_content());
  EXPECT_TRUE(read_bytes(dir / "alias.txt") == new_content());
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"alias.txt", "doc.txt"}));
}

TEST(WriteWholeFile, ReplacedFileKeepsItsAttributes) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  ASSERT_TRUE(::SetFileAttributesW(fs::path(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

  ASSERT_TRUE(write_whole_file(path, new_content()));

  EXPECT_TRUE(read_bytes(path) == new_content());
  EXPECT_NE(attributes_of(path) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
}

// Where Linux refuses a file without write permission, Windows refuses a
// read-only one.
TEST(WriteWholeFile, ReadOnlyFileIsRefusedAndKept) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  ASSERT_TRUE(::SetFileAttributesW(fs::path(path).c_str(), FILE_ATTRIBUTE_READONLY));

  const auto result = write_whole_file(path, new_content());
  ::SetFileAttributesW(fs::path(path).c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go

  EXPECT_EQ(failure_of(result), testing::permission_error());
  EXPECT_TRUE(read_bytes(path) == old_content);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
}

}  // namespace
}  // namespace brindlex
