#pragma once
// Whole files read and written in one call, for logs and fixtures.

#include <filesystem>
#include <string>
#include <string_view>

namespace brindlex::support {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Creates the missing folders, then replaces the file with `content`.
void write_file(const std::filesystem::path& path, std::string_view content);

}  // namespace brindlex::support
