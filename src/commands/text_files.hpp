#pragma once
// The two text file commands: a whole file read as UTF-8, a whole file
// replaced.

#include <string>
#include <string_view>

#include "base/command_result.hpp"
#include "base/scratch_journal.hpp"

namespace brindlex {

CommandResult read_text_file(const std::string& path);
// With a `journal`, the hidden file written first is noted there while it
// exists (see scratch_journal.hpp).
CommandResult write_text_file(const std::string& path, const std::string& content,
                              const ScratchJournal* journal = nullptr);

// "Lecture impossible de <path> : <I/O error text>", shared with the
// start-up file.
std::string read_failure_text(std::string_view path, std::string_view io_error);

}  // namespace brindlex
