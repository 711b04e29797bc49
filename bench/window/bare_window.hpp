#pragma once
// The command line of bare_webview, the window that does only what the
// engine itself needs, set up as the program would be.

#include <filesystem>
#include <string>
#include <vector>

namespace brindlex::bench::window {

struct BareWindow {
  std::string url;
  bool handler = false;                // answers script messages
  std::filesystem::path reply_file{};  // answers "read" with this file
  std::filesystem::path write_file{};  // writes other messages there
};

std::vector<std::string> bare_window_command(const BareWindow& window);

}  // namespace brindlex::bench::window
