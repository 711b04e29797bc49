#pragma once
// Whole-file reads, shared by the text file commands, the start-up file,
// the configuration file, the desktop association and the images pages
// open by path.

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "base/io_error.hpp"

namespace brindlex {

// No file larger than this is read: the whole text is held in memory, and
// a page could otherwise name a file that never ends or is mostly holes.
inline constexpr std::size_t read_size_limit = std::size_t{512} << 20;

// The whole regular file at `path`, which must be valid UTF-8, byte for
// byte. A pipe, a device or a socket fails at once without being read.
IoResult<std::string> read_utf8_file(const std::string& path);

// The whole regular file at `path`, any bytes, at most `limit` of them;
// refuses what read_utf8_file refuses, with the same texts.
IoResult<std::string> read_regular_file(const std::string& path, std::size_t limit = read_size_limit);

// Everything `fd` gives until its end (Linux only: Windows reads go
// through handles), failing with "File too large" as
// soon as that is more than `limit` bytes, whatever size it reported.
IoResult<std::string> read_to_end(int fd, std::size_t limit);

// Reads into the span it is given; the number of bytes read, 0 at the end.
using ChunkReader = std::function<IoResult<std::size_t>(std::span<char> into)>;

// Everything `read` gives until its end, into a buffer first sized for
// `expected_size` bytes and grown as needed; fails with "File too large"
// as soon as that is more than `limit` bytes.
IoResult<std::string> read_all(const ChunkReader& read, std::size_t expected_size, std::size_t limit);

}  // namespace brindlex
