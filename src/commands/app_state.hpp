#pragma once
// The one record shared between calls: the start-up file still waiting
// for the page.

#include <mutex>
#include <optional>
#include <string>

namespace brindlex {

struct AppState {
  explicit AppState(std::optional<std::string> path) : startup_path(std::move(path)) {}

  std::mutex startup_path_lock;
  std::optional<std::string> startup_path;  // guarded by startup_path_lock
};

}  // namespace brindlex
