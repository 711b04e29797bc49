#include "shell/download_files.hpp"

#include <cerrno>
#include <cstdio>

namespace brindlex {

std::expected<void, int> move_into_place(const std::filesystem::path& partial,
                                                 const std::filesystem::path& destination) {
  if (std::rename(partial.c_str(), destination.c_str()) == 0) return {};
  const int code = errno;
  discard_partial(partial);
  return std::unexpected(code);
}

void discard_partial(const std::filesystem::path& partial) {
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
}

}  // namespace brindlex
