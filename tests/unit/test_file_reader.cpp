#include "base/file_reader.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "expected_errors.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

using testing::TempDir;
using testing::write_bytes;

std::string failure_of(const IoResult<std::string>& result) { return result ? "(success)" : result.error(); }

constexpr std::size_t limit = 10000;

std::string letters(std::size_t length) {
  std::string content;
  for (std::size_t i = 0; content.size() < length; ++i) content += static_cast<char>('a' + i % 26);
  return content;
}

// The limit holds for a file by path, whatever the system.
struct FileLimitCase {
  const char* name;
  std::size_t length;
  bool fits;
};

class ReadRegularFile : public ::testing::TestWithParam<FileLimitCase> {};

TEST_P(ReadRegularFile, StopsAtTheLimit) {
  const TempDir dir;
  const std::string content = letters(GetParam().length);
  write_bytes(dir / "f.txt", content);

  const auto result = read_regular_file(dir / "f.txt", limit);

  if (GetParam().fits) {
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(*result == content);
  } else {
    EXPECT_EQ(failure_of(result), testing::file_too_large_error_text());
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReadRegularFile,
                         ::testing::Values(FileLimitCase{"empty", 0, true}, FileLimitCase{"below", 3000, true},
                                           FileLimitCase{"at_the_limit", limit, true},
                                           FileLimitCase{"one_byte_over", limit + 1, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A stream that reports no length and gives its bytes a piece at a time,
// as a pipe does: the limit shows only while reading.
TEST(ReadAll, StreamOverTheLimitFailsWithoutReadingOn) {
  std::size_t given = 0;
  const auto endless = [&given](std::span<char> into) -> IoResult<std::size_t> {
    const std::size_t piece = std::min<std::size_t>(into.size(), 700);
    std::fill_n(into.data(), piece, 'z');
    given += piece;
    return piece;
  };

  EXPECT_EQ(failure_of(read_all(endless, 0, limit)), testing::file_too_large_error_text());
  EXPECT_LE(given, limit + 1);
}

#if !defined(_WIN32)
// Descriptors, pipes, sockets and /proc are Linux's alone; the limit over
// a stream is checked everywhere by ReadAll above.

// The limit holds whether the length comes from the file's reported size
// (a regular file) or only shows while reading (a stream reports none).
struct LimitCase {
  const char* name;
  std::size_t length;
  bool stream;
  bool fits;
};

class ReadToEnd : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReadToEnd, StopsAtTheLimit) {
  const TempDir dir;
  std::string content;
  for (std::size_t i = 0; content.size() < GetParam().length; ++i) content += static_cast<char>('a' + i % 26);
  int fds[2] = {-1, -1};
  if (GetParam().stream) {
    // Small enough for the pipe to hold it all before anyone reads.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(::write(fds[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fds[1]);
  } else {
    write_bytes(dir / "f.txt", content);
    fds[0] = ::open((dir / "f.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fds[0], 0);
  }

  const auto result = read_to_end(fds[0], limit);
  ::close(fds[0]);

  if (GetParam().fits) {
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(*result == content);
  } else {
    EXPECT_EQ(failure_of(result), "File too large (os error 27)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ReadToEnd,
    ::testing::Values(LimitCase{"file_at_the_limit", limit, false, true},
                      LimitCase{"file_one_byte_over", limit + 1, false, false},
                      LimitCase{"stream_below", 3000, true, true},
                      LimitCase{"stream_at_the_limit", limit, true, true},
                      LimitCase{"stream_one_byte_over", limit + 1, true, false},
                      LimitCase{"stream_far_over", 6 * limit, true, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(ReadToEnd, EndlessStreamEndsAtTheLimit) {
  // What /dev/zero or a file growing as fast as it is read would give.
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  std::thread writer([fd = fds[1]] {
    const std::string block(65536, 'z');
    while (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
    }
    ::close(fd);
  });

  const auto result = read_to_end(fds[0], std::size_t{3} << 20);
  ::shutdown(fds[0], SHUT_RDWR);  // the writer stops at its next send
  writer.join();
  ::close(fds[0]);

  EXPECT_EQ(failure_of(result), "File too large (os error 27)");
}

TEST(ReadUtf8File, FileReportingNoLengthIsReadWhole) {
  // Files of /proc report a length of zero.
  std::ifstream in("/proc/version", std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  ASSERT_FALSE(expected.str().empty());

  const auto result = read_utf8_file("/proc/version");

  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, expected.str());
}

#endif

}  // namespace
}  // namespace brindlex
