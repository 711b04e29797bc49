#pragma once
// Registers the running executable as the user's default application for
// Markdown and plain-text files.

#include <optional>
#include <string>
#include <string_view>

#include "base/command_result.hpp"

namespace brindlex {

// Reads HOME (unset or not UTF-8 counts as missing) and the running
// executable's path, then does the work below with the real database tool.
CommandResult associate_files();

// Writes the desktop entry under `home`, adds the default-application lines
// to its mimeapps.list unless they are already there, and runs
// `database_tool` (looked up through PATH) on the applications folder.
// `home` is nullopt when HOME is missing; an empty home means the current
// folder.
CommandResult associate_files_in(const std::optional<std::string>& home, std::string_view executable,
                                 const std::string& database_tool);

// The desktop entry's eight lines for `executable`.
std::string desktop_entry_text(std::string_view executable);

}  // namespace brindlex
