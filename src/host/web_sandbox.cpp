#include "host/web_sandbox.hpp"

#include "host/gobject_ptr.hpp"

#include <glib.h>

#include <cstdio>
#include <optional>
#include <string>

namespace brindlex::host {
namespace {

// Where the engine itself looks for them; no search path applies.
constexpr const char* bwrap = "/usr/bin/bwrap";
constexpr const char* dbus_proxy = "/usr/bin/xdg-dbus-proxy";

std::string first_line(const char* text) {
  std::string line(text != nullptr ? text : "");
  line = line.substr(0, line.find('\n'));
  return line;
}

// Tries the namespaces and mounts the engine asks bwrap for, on a
// harmless command, and says why they fail, if they do.
std::optional<std::string> sandbox_failure() {
  for (const char* tool : {bwrap, dbus_proxy}) {
    if (!g_file_test(tool, G_FILE_TEST_IS_EXECUTABLE)) return std::string(tool) + " est introuvable";
  }
  const char* argv[] = {bwrap,           "--unshare-uts", "--unshare-pid", "--unshare-ipc", "--unshare-net",
                        "--ro-bind",     "/",             "/",             "--dev",         "/dev",
                        "--proc",        "/proc",         "--tmpfs",       "/tmp",          "--die-with-parent",
                        "--",            dbus_proxy,      "--version",     nullptr};
  g_autofree gchar* errors = nullptr;
  g_autoptr(GError) error = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr,
                    &errors, &status, &error)) {
    return std::string(error->message);
  }
  if (g_spawn_check_wait_status(status, nullptr)) return std::nullopt;
  const std::string said = first_line(errors);
  return said.empty() ? std::string("bwrap a échoué") : said;
}

}  // namespace

void enable_web_sandbox(WebKitWebContext* context) {
  if (const auto failure = sandbox_failure()) {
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
