#include "host/gtk/engine/web_sandbox.hpp"

#include "host/gtk/gobject_ptr.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace brindlex::host {
namespace {

// Where the engine itself looks for them; no search path applies.
constexpr const char* bwrap = "/usr/bin/bwrap";
constexpr const char* dbus_proxy = "/usr/bin/xdg-dbus-proxy";

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// All the child wrote on its error output, up to its end.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace

// Tries the namespaces and mounts the engine asks bwrap for.
SandboxTrial::SandboxTrial() {
  for (const char* tool : {bwrap, dbus_proxy}) {
    if (!g_file_test(tool, G_FILE_TEST_IS_EXECUTABLE)) {
      m_failure = std::string(tool) + " est introuvable";
      m_finished = true;
      return;
    }
  }
  const char* argv[] = {bwrap,           "--unshare-uts", "--unshare-pid", "--unshare-ipc", "--unshare-net",
                        "--ro-bind",     "/",             "/",             "--dev",         "/dev",
                        "--proc",        "/proc",         "--tmpfs",       "/tmp",          "--die-with-parent",
                        "--",            dbus_proxy,      "--version",     nullptr};
  // Started from the first line of the program, which holds no descriptors
  // of its own yet: leaving them open spares the walk that closes them one
  // by one and lets GLib start it with posix_spawn (8 ms → 1 ms here).
  const auto flags =
      GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_LEAVE_DESCRIPTORS_OPEN);
  g_autoptr(GError) error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, flags, nullptr, nullptr,
                                &m_pid, nullptr, nullptr, &m_errors, &error)) {
    m_failure = std::string(error->message);
    m_finished = true;
  }
}

// A trial never asked about is still waited for: no child is left behind.
SandboxTrial::~SandboxTrial() { finish(); }

const std::optional<std::string>& SandboxTrial::failure() {
  finish();
  return m_failure;
}

void SandboxTrial::finish() {
  if (m_finished) return;
  m_finished = true;
  const std::string errors = read_all(m_errors);
  ::close(m_errors);
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_spawn_close_pid(m_pid);
  if (g_spawn_check_wait_status(status, nullptr)) return;
  const std::string said = first_line(errors);
  m_failure = said.empty() ? std::string("bwrap a échoué") : said;
}

void enable_web_sandbox(WebKitWebContext* context, SandboxTrial& trial) {
  if (const auto& failure = trial.failure()) {
    std::fprintf(stderr,
                 "Attention : le bac à sable des pages web ne peut pas démarrer sur ce système (%s) ; "
                 "les pages s'exécutent sans bac à sable.\n",
                 failure->c_str());
    return;
  }
  // The engine binds the accessibility bus's cache folder into the sandbox
  // and ends the whole program when it is missing, as it is in a new home.
  const GCharPtr accessibility_cache(g_build_filename(g_get_user_cache_dir(), "at-spi", nullptr));
  g_mkdir_with_parents(accessibility_cache.get(), 0700);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace brindlex::host
