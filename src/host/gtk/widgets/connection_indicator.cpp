/*
 * Covers the page with a spinner and a line of text when a load goes a second without committing.
 * The start of a load arms a one-shot timer, which shows the panel when it fires; a commit, the
 * end of the load or the loss of the web process cancels the timer and hides the panel. m_timer is
 * nonzero only while that timer is pending, so that hide() can be called at any point of a load.
 */
#include "host/gtk/widgets/connection_indicator.hpp"

#include <string>

#include "shell/connecting_text.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/widgets/page_layers.hpp"

namespace brindlex::host {
namespace {

constexpr guint patience_ms = 1000;

constexpr const char* panel_style = R"CSS(
.brindlex-waiting { background-color: #f3f4f6; color: #1f2328; }
.brindlex-waiting label { font-size: 1.15em; }
)CSS";

void style(GtkWidget* widget, const char* css) {
  const auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

ConnectionIndicator::ConnectionIndicator(WebKitWebView* view, GtkOverlay* overlay) : m_view(view) {
  m_panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_style_context_add_class(gtk_widget_get_style_context(m_panel), "brindlex-waiting");
  style(m_panel, panel_style);
  // The gtk_widget_show_all on the window would otherwise reveal the panel at startup. It skips
  // the children too, so they are shown one by one below.
  gtk_widget_set_no_show_all(m_panel, TRUE);

  m_spinner = GTK_SPINNER(gtk_spinner_new());
  gtk_widget_set_size_request(GTK_WIDGET(m_spinner), 32, 32);
  gtk_widget_set_valign(GTK_WIDGET(m_spinner), GTK_ALIGN_END);
  gtk_widget_set_vexpand(GTK_WIDGET(m_spinner), TRUE);
  m_label = GTK_LABEL(gtk_label_new(nullptr));
  gtk_label_set_ellipsize(m_label, PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(m_label, 80);
  gtk_widget_set_valign(GTK_WIDGET(m_label), GTK_ALIGN_START);
  gtk_widget_set_vexpand(GTK_WIDGET(m_label), TRUE);
  gtk_container_add(GTK_CONTAINER(m_panel), GTK_WIDGET(m_spinner));
  gtk_container_add(GTK_CONTAINER(m_panel), GTK_WIDGET(m_label));
  gtk_widget_show(GTK_WIDGET(m_spinner));
  gtk_widget_show(GTK_WIDGET(m_label));
  add_layer_over_page(overlay, m_panel);

  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect_swapped(view, "web-process-terminated", G_CALLBACK(+[](ConnectionIndicator* self) {
                             self->hide();
                           }),
                           this);
}

ConnectionIndicator::~ConnectionIndicator() {
  if (m_timer != 0) g_source_remove(m_timer);
}

void ConnectionIndicator::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<ConnectionIndicator*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // Drops the timer of a load that this one replaces: its id would be overwritten below and
      // could no longer be cancelled.
      self.hide();
      self.m_timer = g_timeout_add(patience_ms, +[](gpointer indicator) -> gboolean {
        auto& me = *static_cast<ConnectionIndicator*>(indicator);
        // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; hide() would
        // otherwise try to remove it again.
        me.m_timer = 0;
        me.show();
        return G_SOURCE_REMOVE;
      }, &self);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      // A redirect does not restart the wait: after one at 400 ms the panel still appears at 1000
      // ms, while one at 1500 ms only changes the text.
      if (gtk_widget_get_visible(self.m_panel)) self.show();  // the new address
      break;
    case WEBKIT_LOAD_COMMITTED:
    case WEBKIT_LOAD_FINISHED:
      self.hide();
      break;
  }
}

void ConnectionIndicator::show() {
  // The view's address stays the page being left until the new one
  // commits; the main resource is already the one being waited for.
  WebKitWebResource* waited_for = webkit_web_view_get_main_resource(m_view);
  const char* uri = waited_for != nullptr ? webkit_web_resource_get_uri(waited_for) : webkit_web_view_get_uri(m_view);
  gtk_label_set_text(m_label, connecting_text(uri != nullptr ? uri : "").c_str());
  gtk_spinner_start(m_spinner);
  gtk_widget_show(m_panel);
}

void ConnectionIndicator::hide() {
  if (m_timer != 0) g_source_remove(m_timer);
  m_timer = 0;
  gtk_spinner_stop(m_spinner);
  gtk_widget_hide(m_panel);
}

}  // namespace brindlex::host
