#pragma once
// While a server has not answered for about a second, the window says so
// ("Connexion à <adresse>…", with an activity indicator) instead of
// showing a blank page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace brindlex::host {

class ConnectionIndicator {
 public:
  ConnectionIndicator(WebKitWebView* view, GtkOverlay* overlay);
  ConnectionIndicator(const ConnectionIndicator&) = delete;
  ConnectionIndicator& operator=(const ConnectionIndicator&) = delete;
  ~ConnectionIndicator();

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  void show();
  void hide();

  WebKitWebView* m_view;
  GtkWidget* m_panel;  // owned by the overlay
  GtkLabel* m_label;
  GtkSpinner* m_spinner;
  guint m_timer = 0;
};

}  // namespace brindlex::host
