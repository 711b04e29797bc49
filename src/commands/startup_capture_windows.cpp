#include "base/regular_file_windows.hpp"
#include "base/wide_path.hpp"
#include "commands/startup_capture.hpp"

namespace brindlex {

// The arguments come as UTF-8, converted from the command line's UTF-16.
std::optional<std::string> capture_startup_file(std::span<const char* const> argv) {
  if (argv.size() < 2 || argv[1] == nullptr) return std::nullopt;
  const char* candidate = argv[1];
  const auto wide = wide_path(candidate);
  if (!wide || wide->empty()) return std::nullopt;
  // Opened for no access at all: enough to see what the path leads to.
  if (!open_regular_file(*wide, 0)) return std::nullopt;
  return std::string(candidate);
}

}  // namespace brindlex
