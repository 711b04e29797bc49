#include "desktop/time_limited_run.hpp"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

namespace brindlex {
namespace {

struct Wait {
  GPid child;
  bool ended = false;
  bool stopped = false;
};

void on_end(GPid, gint, gpointer data) { static_cast<Wait*>(data)->ended = true; }

gboolean on_limit(gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  // The child leads a group of its own, so this reaches what it started too.
  if (::kill(-wait->child, SIGKILL) != 0) ::kill(wait->child, SIGKILL);
  wait->stopped = true;
  return G_SOURCE_REMOVE;
}

// Runs in the child just before the program starts.
void lead_own_group(gpointer) { ::setpgid(0, 0); }

GSourceFunc as_source_callback(GChildWatchFunc callback) {
  // The child watch calls back with its own signature; the cast through a
  // plain function type is how GLib expects such callbacks to be stored.
  return reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(callback));
}

}  // namespace

RunEnd run_with_time_limit(std::span<const std::string> command, std::chrono::milliseconds limit) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);

  // Input is /dev/null unless asked otherwise; descriptors other than the
  // three standard ones are closed in the child.
  const auto flags =
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL);
  GPid child = 0;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, lead_own_group, nullptr, &child, nullptr)) {
    return RunEnd::not_started;
  }

  // A context of our own: the wait runs on a worker thread, away from the
  // window's loop.
  g_autoptr(GMainContext) context = g_main_context_new();
  Wait wait{child};
  g_autoptr(GSource) end_watch = g_child_watch_source_new(child);
  g_source_set_callback(end_watch, as_source_callback(on_end), &wait, nullptr);
  g_source_attach(end_watch, context);
  g_autoptr(GSource) timer = g_timeout_source_new(static_cast<guint>(limit.count()));
  g_source_set_callback(timer, on_limit, &wait, nullptr);
  g_source_attach(timer, context);

  // The watch reaps the child, also after it was killed.
  while (!wait.ended) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_spawn_close_pid(child);
  return wait.stopped ? RunEnd::stopped : RunEnd::exited;
}

}  // namespace brindlex
