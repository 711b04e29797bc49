#pragma once
// Whole-file UTF-8 reads and in-place rewrites, shared by the text file
// commands, the start-up file and the desktop association.

#include <string>
#include <string_view>

#include "base/command_result.hpp"
#include "base/io_error.hpp"

namespace brindlex {

// The whole file, which must be valid UTF-8, returned byte for byte.
IoResult<std::string> read_utf8_file(const std::string& path);

// Rewrites the file in place (same file, same permissions), creating it
// when missing. The new length is reserved before any old byte is
// overwritten, so a lack of room fails with the old content intact.
IoResult<void> write_file_in_place(const std::string& path, std::string_view content);

CommandResult read_text_file(const std::string& path);
CommandResult write_text_file(const std::string& path, const std::string& content);

// "Lecture impossible de <path> : <I/O error text>", shared with the
// start-up file.
std::string read_failure_text(std::string_view path, std::string_view io_error);

}  // namespace brindlex
