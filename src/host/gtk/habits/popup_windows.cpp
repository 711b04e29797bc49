#include "host/gtk/habits/popup_windows.hpp"

#include <memory>
#include <string_view>

#include "bridge/access_policy.hpp"
#include "base/identity.hpp"
#include "shell/popup_policy.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/bridge/input_frames.hpp"
#include "host/gtk/widgets/window_fit.hpp"

namespace brindlex::host {
namespace {

// The size of a popup that asks for none.
constexpr Size default_popup_size{800, 600};

// A popup between its creation and its window.
struct PendingPopup {
  PopupServices& services;
  GtkWindow* parent = nullptr;  // weak: the opener's window
};

void follow_page_title(WebKitWebView* view, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(window),
                       title != nullptr && *title != '\0' ? title : std::string(product_name).c_str());
}

void destroy_window_of(WebKitWebView* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  gtk_widget_destroy(GTK_IS_WINDOW(toplevel) ? toplevel : GTK_WIDGET(view));
}

// Where a popup's page goes before its window does: nothing to load.
constexpr const char* blank_page = "about:blank";
// How long a popup's page may take to leave before its window goes anyway.
constexpr guint leaving_limit_ms = 3000;
constexpr const char* leaving_key = "brindlex-popup-leaving";
// On a popup's window: its web view.
constexpr const char* popup_view_key = "brindlex-popup-view";

// Whether `window` is `ancestor` or was opened, through popups, from it.
bool descends_from(GtkWindow* window, GtkWindow* ancestor) {
  for (; window != nullptr; window = gtk_window_get_transient_for(window)) {
    if (window == ancestor) return true;
  }
  return false;
}

void on_left(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri != nullptr && std::string_view(uri) == blank_page) destroy_window_of(view);
}

// The popup closes without asking, as it always has: an objection of its
// page's beforeunload is turned down.
gboolean on_leaving_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  return TRUE;
}

// The page leaves first, as the main window's does on closing: what it
// sends from pagehide and unload (a save) reaches its window's bridge,
// which a window destroyed at once would no longer have.
void leave_then_close(WebKitWebView* view) {
  if (g_object_get_data(G_OBJECT(view), leaving_key) != nullptr) return;
  g_object_set_data(G_OBJECT(view), leaving_key, GINT_TO_POINTER(1));
  // The popups it opened leave too, rather than go with it unwarned.
  if (GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(toplevel)) {
    leave_popups_of(GTK_WINDOW(toplevel));
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(on_left), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_leaving_dialog), nullptr);
  auto* view_ref = new GWeakRef;
  g_weak_ref_init(view_ref, view);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, leaving_limit_ms,
      +[](gpointer data) -> gboolean {
        if (const auto still = adopt(static_cast<WebKitWebView*>(g_weak_ref_get(static_cast<GWeakRef*>(data))))) {
          destroy_window_of(still.get());
        }
        return G_SOURCE_REMOVE;
      },
      view_ref,
      +[](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        delete static_cast<GWeakRef*>(data);
      });
  webkit_web_view_load_uri(view, blank_page);
}

// window.close() from the popup's page, or the engine closing it.
void close_popup(WebKitWebView* view, gpointer) { leave_then_close(view); }

// The user closes the popup's window.
gboolean on_popup_delete(GtkWidget*, GdkEvent*, gpointer view) {
  leave_then_close(WEBKIT_WEB_VIEW(view));
  return TRUE;
}

void show_popup(WebKitWebView* view, gpointer data) {
  const std::unique_ptr<PendingPopup> pending(static_cast<PendingPopup*>(data));
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(show_popup), data);

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (pending->parent != nullptr) {
    // Over the middle of the window it belongs to, kept above it, and
    // closed with it.
    gtk_window_set_transient_for(window, pending->parent);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_icon(window, gtk_window_get_icon(pending->parent));
    g_object_remove_weak_pointer(G_OBJECT(pending->parent), reinterpret_cast<gpointer*>(&pending->parent));
  }
  gtk_window_set_title(window, std::string(product_name).c_str());
  g_signal_connect_object(view, "notify::title", G_CALLBACK(follow_page_title), window, GConnectFlags{});

  GdkRectangle asked{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
  fit_popup_window(window, {asked.width > 0 ? asked.width : default_popup_size.width,
                            asked.height > 0 ? asked.height : default_popup_size.height});

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_object_set_data(G_OBJECT(window), popup_view_key, view);
  g_signal_connect_object(window, "delete-event", G_CALLBACK(on_popup_delete), view, GConnectFlags{});
  pending->services.set_up_view(window, view);
  gtk_widget_show_all(GTK_WIDGET(window));
}

GtkWidget* create_popup(WebKitWebView* opener, PopupServices& services) {
  // Its own bridge, so that calls from its frames are judged against its
  // own top document, not the opener's.
  const auto content = adopt(webkit_user_content_manager_new());
  // The related view shares the opener's web process and session.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "user-content-manager",
                                            content.get(), "settings", webkit_web_view_get_settings(opener), nullptr));
  // Before its first load, which starts once this returns and may commit
  // before the window is shown.
  track_committed_document(view);
  mark_popup_view(view, opener);
  // Its watch too, so that its first document tells of its input.
  watch_input_frames(view, services.trusted_server);
  services.install_bridge(content.get(), view);

  auto* pending = new PendingPopup{services};
  if (GtkWidget* parent = gtk_widget_get_toplevel(GTK_WIDGET(opener)); GTK_IS_WINDOW(parent)) {
    pending->parent = GTK_WINDOW(parent);
    g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&pending->parent));
  }
  g_signal_connect(view, "ready-to-show", G_CALLBACK(show_popup), pending);
  g_signal_connect(view, "close", G_CALLBACK(close_popup), nullptr);
  return GTK_WIDGET(view);
}

GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer data) {
  auto& services = *static_cast<PopupServices*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri != nullptr ? uri : "";
  const PopupRequest request{
      // The document that calls window.open, on the click or key it had.
      .opener = asking_document_class(opener),
      .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
      .by_script = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER,
      .address = address,
  };
  switch (decide_popup(request)) {
    case PopupOutcome::in_app_window: return create_popup(opener, services);
    case PopupOutcome::desktop_handler:
      if (auto caller = asking_document(opener)) services.hand_off(std::move(*caller), address);
      return nullptr;
    case PopupOutcome::blocked: return nullptr;
  }
  return nullptr;
}

}  // namespace

void leave_popups_of(GtkWindow* parent) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(window), popup_view_key));
    if (view == nullptr || window == parent || !descends_from(window, parent)) continue;
    // Each goes once its own page has left, not with the window it
    // belongs to, whose leaving may end first.
    gtk_window_set_destroy_with_parent(window, FALSE);
    leave_then_close(view);
  }
  g_list_free(windows);
}

bool any_popup_open() {
  GList* windows = gtk_window_list_toplevels();
  bool open = false;
  for (GList* item = windows; item != nullptr && !open; item = item->next) {
    open = g_object_get_data(G_OBJECT(item->data), popup_view_key) != nullptr;
  }
  g_list_free(windows);
  return open;
}

void allow_popups(WebKitWebView* view, PopupServices& services) {
  g_signal_connect(view, "create", G_CALLBACK(on_create), &services);
}

}  // namespace brindlex::host
