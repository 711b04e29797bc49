#include "bare_window.hpp"

#include <glib.h>

namespace brindlex::bench::window {
namespace {

// Whether the engine's sandbox can start here, tried the way the program
// tries it before turning it on.
bool sandbox_starts() {
  const char* argv[] = {"/usr/bin/bwrap", "--unshare-uts", "--unshare-pid", "--unshare-ipc", "--unshare-net",
                        "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp",
                        "--die-with-parent", "--", "/usr/bin/xdg-dbus-proxy", "--version", nullptr};
  gint status = 0;
  return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                      GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

}  // namespace

std::vector<std::string> bare_window_command(const BareWindow& window) {
  // Tried once: the answer does not change during a bench.
  static const bool sandboxed = sandbox_starts();
  std::vector<std::string> argv{BARE_WEBVIEW, window.url};
  // The program sandboxes its web content wherever the sandbox starts;
  // that cost is the engine's, so the bare window pays it too.
  if (sandboxed) argv.emplace_back("--sandbox");
  if (window.handler) argv.emplace_back("--handler");
  if (!window.reply_file.empty()) {
    argv.emplace_back("--reply-file");
    argv.push_back(window.reply_file.string());
  }
  if (!window.write_file.empty()) {
    argv.emplace_back("--write-file");
    argv.push_back(window.write_file.string());
  }
  return argv;
}

}  // namespace brindlex::bench::window
