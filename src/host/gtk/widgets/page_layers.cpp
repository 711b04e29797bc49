/*
 * Queues a redraw of the page under a layer each time the layer is given a size or hidden.
 */
#include "host/gtk/widgets/page_layers.hpp"

namespace brindlex::host {
namespace {

void redraw_page(GtkWidget* layer) {
  GtkWidget* overlay = gtk_widget_get_parent(layer);
  // A layer that is no longer in an overlay has no page under it to redraw.
  if (overlay == nullptr) return;
  if (GtkWidget* page = gtk_bin_get_child(GTK_BIN(overlay))) gtk_widget_queue_draw(page);
}

}  // namespace

void add_layer_over_page(GtkOverlay* overlay, GtkWidget* layer) {
  gtk_overlay_add_overlay(overlay, layer);
  g_signal_connect(layer, "size-allocate", G_CALLBACK(+[](GtkWidget* self, GdkRectangle*, gpointer) {
                     redraw_page(self);
                   }),
                   nullptr);
  g_signal_connect(layer, "hide", G_CALLBACK(redraw_page), nullptr);
}

}  // namespace brindlex::host
