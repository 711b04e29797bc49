#include "host/gtk/engine/server_preconnect.hpp"

#include <string>

#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {

void open_server_connection_early(WebKitWebView* window_view, std::string_view address) {
  const std::string text(address);
  g_autoptr(GUri) uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return;
  const char* scheme = g_uri_get_scheme(uri);
  if (scheme == nullptr || (g_ascii_strcasecmp(scheme, "https") != 0 && g_ascii_strcasecmp(scheme, "http") != 0)) {
    return;
  }
  // Never put in a window: sinking its floating reference makes it ours.
  const auto view = adopt(
      WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", window_view, nullptr))));
  webkit_web_view_load_uri(view.get(), text.c_str());
  // Stopped and closed within this same turn of the main loop: its web
  // process never gets to ask for the page.
  webkit_web_view_stop_loading(view.get());
  gtk_widget_destroy(GTK_WIDGET(view.get()));
}

}  // namespace brindlex::host
