#pragma once

#include <optional>
#include <span>
#include <string>

namespace brindlex {

// The first argument after the program's name, when it names an existing
// regular file (links followed); kept byte for byte, never normalised.
// The program has no options, so anything else is simply not a file.
std::optional<std::string> capture_startup_file(std::span<const char* const> argv);

}  // namespace brindlex
