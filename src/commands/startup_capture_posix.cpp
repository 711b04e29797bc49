/*
 * Accepts argv[1] only if stat() finds a regular file; a missing argument, a failed stat, a folder
 * or a pipe gives nothing.
 */
#include "commands/startup_capture.hpp"

#include <sys/stat.h>

namespace brindlex {

std::optional<std::string> capture_startup_file(std::span<const char* const> argv) {
  if (argv.size() < 2 || argv[1] == nullptr) return std::nullopt;
  const char* candidate = argv[1];
  struct stat info {};
  if (::stat(candidate, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return std::string(candidate);
}

}  // namespace brindlex
