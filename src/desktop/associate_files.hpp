#pragma once
// The command that registers the running executable as the user's default
// application for Markdown and plain-text files. Each platform's build
// brings its own: the XDG desktop entry and mimeapps.list on Linux
// (association.hpp), the user's registry classes on Windows
// (association_registry.hpp).

#include "base/command_result.hpp"

namespace brindlex {

CommandResult associate_files();

}  // namespace brindlex
