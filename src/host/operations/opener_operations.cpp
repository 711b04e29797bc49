// The external-link hand-off: addresses go to the desktop's default
// handler for their scheme, items to its file manager.
#include <gio/gio.h>

#include <memory>

#include "host/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

// Ties a launch to the window's own display. GDK hands over a new context, so the pointer takes it
// without a further reference.
GObjectPtr<GAppLaunchContext> launch_context(OperationCall& call) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(call.host.window));
  return GObjectPtr<GAppLaunchContext>(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
}

void open_url(OperationCall& call) {
  const auto url = call.string("url");
  if (!check(call, url)) return;
  // Tested before the launch, since the desktop would start whatever program is registered for the
  // address's scheme.
  if (!is_in_open_url_scope(*url)) return call.answer(command_failure("Not allowed to open url " + *url));

  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url->c_str(), launch_context(call).get(), &error)) {
    return call.answer(command_failure("Ouverture impossible de " + *url + " : " + error->message));
  }
  call.answer(nullptr);
}

// What must outlast reveal_item_in_dir: the file manager's reply comes after that function has
// returned, and the fallback then still needs the folder, the launch context and the responder.
struct PendingReveal {
  Responder responder;
  GObjectPtr<GFile> parent;
  GObjectPtr<GAppLaunchContext> context;
};

// Opens the folder through its default handler, without selecting the item. It answers the call on
// success and on failure alike, so its callers must not answer again.
void open_parent_folder(PendingReveal& pending) {
  const GCharPtr folder(g_file_get_uri(pending.parent.get()));
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(folder.get(), pending.context.get(), &error)) {
    return pending.responder.answer(
        command_failure(std::string("Gestionnaire de fichiers introuvable : ") + error->message));
  }
  pending.responder.answer(nullptr);
}

// Asks the desktop's file manager to show the item selected; without one,
// opens the folder that holds it.
void reveal_item_in_dir(OperationCall& call) {
  const auto path = call.string("path");
  if (!check(call, path)) return;
  // Tested first because the fallback opens only the parent, and would report success for an item
  // that does not exist.
  if (!g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
    return call.answer(command_failure("Élément introuvable : " + *path));
  }
  const auto file = adopt(g_file_new_for_path(path->c_str()));
  auto pending = std::make_unique<PendingReveal>(
      PendingReveal{std::move(call.responder), adopt(g_file_get_parent(file.get())), launch_context(call)});

  const auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return open_parent_folder(*pending);

  const GCharPtr uri(g_file_get_uri(file.get()));
  // The null ends the list, as the `^as` format requires. Building the variant copies the strings,
  // so the array and `uri` need not outlive this function.
  const char* uris[] = {uri.get(), nullptr};
  // Asynchronous, so the main loop is not held while the file manager answers. After 5000 ms
  // without a reply the call ends as an error, which leads to the fallback like any other.
  g_dbus_connection_call(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      +[](GObject* connection, GAsyncResult* result, gpointer data) {
        // Takes back the ownership released when the call was sent, so both ways out free it.
        const std::unique_ptr<PendingReveal> owned(static_cast<PendingReveal*>(data));
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
        if (reply != nullptr) return owned->responder.answer(nullptr);
        open_parent_folder(*owned);
      },
      pending.release());
}

constexpr Operation operations[] = {
    {"host:opener|open_url", open_url},
    {"host:opener|reveal_item_in_dir", reveal_item_in_dir},
};

}  // namespace

std::span<const Operation> opener_operations() { return operations; }

}  // namespace brindlex::host
