#pragma once
// The association on an XDG desktop: a desktop entry, made the default in
// the user's mimeapps.list.

#include <chrono>
#include <string>
#include <string_view>

#include "base/command_result.hpp"
#include "desktop/associate_files.hpp"
#include "desktop/user_folders.hpp"

namespace brindlex {

// Everything one association depends on; associate_files() takes it from
// the process and the real desktop.
struct AssociationSetup {
  UserEnvironment environment;
  std::string executable;
  std::string database_tool = "update-desktop-database";  // looked up through PATH
  std::chrono::milliseconds tool_time_limit = std::chrono::seconds(10);
};

// Writes the desktop entry into the user's applications folder, makes it
// the default for its types in the user's mimeapps.list, and runs the
// database tool on the applications folder. A tool that is missing or
// fails changes nothing; one that outlives its time limit is stopped and
// fails the call.
CommandResult associate_files_in(const AssociationSetup& setup);

// The desktop entry's eight lines for `executable`.
std::string desktop_entry_text(std::string_view executable);

}  // namespace brindlex
