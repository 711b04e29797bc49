#pragma once
// Registers the running executable as the user's default application for
// Markdown and plain-text files.

#include "commands/command_result.hpp"

namespace brindlex {

CommandResult associate_files();

}  // namespace brindlex
