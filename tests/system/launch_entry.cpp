// Test helper: starts a desktop entry with one file the way GLib-based
// desktops do, and waits for the started program so that the check needs
// no timing. Exits with the program's status.

#include <gio/gdesktopappinfo.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

void remember_child(GDesktopAppInfo*, GPid child, gpointer data) { *static_cast<GPid*>(data) = child; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: launch_entry ENTRY FILE\n");
    return 2;
  }
  GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(argv[1]);
  if (entry == nullptr) {
    std::fprintf(stderr, "GLib refuses the entry %s\n", argv[1]);
    return 1;
  }
  GFile* file = g_file_new_for_path(argv[2]);
  char* uri = g_file_get_uri(file);
  GList* uris = g_list_append(nullptr, uri);

  GPid child = 0;
  GError* error = nullptr;
  const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
      entry, uris, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
      nullptr, remember_child, &child, &error);
  g_list_free(uris);
  g_free(uri);
  g_object_unref(file);
  g_object_unref(entry);
  if (!launched) {
    std::fprintf(stderr, "launch failed: %s\n", error != nullptr ? error->message : "?");
    if (error != nullptr) g_error_free(error);
    return 1;
  }

  int status = 0;
  if (::waitpid(child, &status, 0) != child) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
