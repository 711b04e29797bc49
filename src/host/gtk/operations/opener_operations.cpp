// The external-link hand-off: addresses go to the desktop's default
// handler for their scheme, items to its file manager.
#include <gio/gio.h>

#include <memory>

#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

GObjectPtr<GAppLaunchContext> launch_context(OperationCall& call) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(call.host.window));
  return GObjectPtr<GAppLaunchContext>(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
}

void open_url(OperationCall& call) {
  const auto url = call.string("url");
  if (!check(call, url)) return;
  if (!is_in_open_url_scope(*url)) return call.answer(command_failure("Not allowed to open url " + *url));

  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url->c_str(), launch_context(call).get(), &error)) {
    return call.answer(command_failure("Ouverture impossible de " + *url + " : " + error->message));
  }
  call.answer(nullptr);
}

struct PendingReveal {
  Responder responder;
  GObjectPtr<GFile> item;
  GObjectPtr<GAppLaunchContext> context;
};

void open_parent_folder(PendingReveal& pending) {
  // The root has no parent: it is shown itself.
  const auto parent = adopt(g_file_get_parent(pending.item.get()));
  const GCharPtr folder(g_file_get_uri(parent ? parent.get() : pending.item.get()));
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(folder.get(), pending.context.get(), &error)) {
    return pending.responder.answer(
        command_failure(std::string("Gestionnaire de fichiers introuvable : ") + error->message));
  }
  pending.responder.answer(nullptr);
}

void on_items_shown(GObject* connection, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
  if (reply != nullptr) return pending->responder.answer(nullptr);
  open_parent_folder(*pending);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
  const auto bus = adopt(g_bus_get_finish(result, nullptr));
  if (!bus) return open_parent_folder(*pending);

  const GCharPtr uri(g_file_get_uri(pending->item.get()));
  const char* uris[] = {uri.get(), nullptr};
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_items_shown, pending.release());
}

// Asks the desktop's file manager to show the item selected; without one,
// opens the folder that holds it. The session bus is reached without
// waiting: connecting to it the first time may take a while.
void reveal_item_in_dir(OperationCall& call) {
  const auto path = call.string("path");
  if (!check(call, path)) return;
  if (!g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
    return call.answer(command_failure("Élément introuvable : " + *path));
  }
  auto* pending = new PendingReveal{std::move(call.responder), adopt(g_file_new_for_path(path->c_str())),
                                    launch_context(call)};
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, pending);
}

constexpr Operation operations[] = {
    {"host:opener|open_url", open_url},
    {"host:opener|reveal_item_in_dir", reveal_item_in_dir},
};

}  // namespace

std::span<const Operation> opener_operations() { return operations; }

}  // namespace brindlex::host
