#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/command_result.hpp"
#include "base/io_error.hpp"

namespace brindlex {

// Names (as UTF-8 text) of the regular files in `path`, links followed,
// whose names end with `suffix`, sorted bytewise.
IoResult<std::vector<std::string>> list_files_with_suffix(const std::string& path, std::string_view suffix);

CommandResult list_dir(const std::string& path, const std::string& ext);

// True only for an existing folder (or a link to one); never fails.
bool is_directory(const std::string& path);

}  // namespace brindlex
