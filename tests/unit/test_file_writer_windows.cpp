// The whole-file writer on Windows: what the Linux writer's tests check of
// failures and races, through the Windows calls.
#include "base/file_writer.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "expected_errors.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

std::string failure_of(const IoResult<void>& result) { return result ? "(success)" : result.error(); }

const std::string old_content = "ancien contenu \xC3\xA9\n";

std::string new_content() {
  std::string text;
  while (text.size() < 5000) text += "nouvelle ligne \xE2\x82\xAC\r\n";
  return text;
}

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

// --- what the replaced file keeps ------------------------------------------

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
