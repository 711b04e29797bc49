#include "host/gtk/widgets/main_window.hpp"

#include <string_view>

#include "base/identity.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/widgets/window_fit.hpp"

namespace brindlex::embedded {
extern const std::string_view window_icon_png;
}

namespace brindlex::host {
namespace {

GObjectPtr<GdkPixbuf> load_window_icon() {
  const auto loader = adopt(gdk_pixbuf_loader_new());
  const auto* bytes = reinterpret_cast<const guchar*>(embedded::window_icon_png.data());
  if (!gdk_pixbuf_loader_write(loader.get(), bytes, embedded::window_icon_png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return nullptr;
  }
  GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return icon ? retain(icon) : nullptr;
}

WebKitSettings* create_settings() {
  // Page script on; no content security policy is added anywhere.
  return webkit_settings_new_with_settings("enable-javascript", TRUE, "enable-back-forward-navigation-gestures",
                                           FALSE, nullptr);
}

// Files dropped onto the window are the host's: the web view would
// otherwise navigate to the file and throw the user's work away.
void take_drops_away_from_web_view(GtkWindow* window, WebKitWebView* view, DropHandler on_drop) {
  gtk_drag_dest_unset(GTK_WIDGET(view));
  gtk_drag_dest_set(GTK_WIDGET(window), GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(GTK_WIDGET(window));

  auto* handler = new DropHandler(std::move(on_drop));
  g_signal_connect_data(
      window, "drag-data-received",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer user) {
        g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
        std::vector<std::string> paths;
        for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
          const GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
          if (path) paths.emplace_back(path.get());
        }
        if (!paths.empty()) (*static_cast<DropHandler*>(user))(std::move(paths));
      }),
      handler, [](gpointer user, GClosure*) { delete static_cast<DropHandler*>(user); }, GConnectFlags{});
}

}  // namespace

MainWindow create_main_window(WebKitWebContext* context, WebKitUserContentManager* content, DropHandler on_drop) {
  const auto settings = adopt(create_settings());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings.get(), nullptr));

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, std::string(product_name).c_str());
  if (const auto icon = load_window_icon()) gtk_window_set_icon(window, icon.get());

  // A box, so that a page's menu bar can sit above the web view; an
  // overlay, so that the host's own notices can sit on top of the page.
  auto* overlay = GTK_OVERLAY(gtk_overlay_new());
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(overlay), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  fit_main_window(window);
  take_drops_away_from_web_view(window, view, std::move(on_drop));
  return {window, view, overlay};
}

GtkBox* content_box(GtkWindow* window) { return GTK_BOX(gtk_bin_get_child(GTK_BIN(window))); }

}  // namespace brindlex::host
