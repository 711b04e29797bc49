#pragma once
// A real window manager on a test screen (openbox, from Debian), for what
// only a window manager does: frames, placement, size hints applied.

#include <filesystem>
#include <memory>

#include "support/child_process.hpp"

namespace brindlex::support {

struct WindowManager {
  std::unique_ptr<Process> process;
  bool managing = false;  // it announced itself on the screen in time
};

// Starts openbox, with no session manager, on the screen named by
// `environment`'s DISPLAY, and waits until it manages that screen.
WindowManager start_window_manager(const Environment& environment, const std::filesystem::path& log,
                                   const Deadline& deadline);

}  // namespace brindlex::support
