#include "host/gtk/widgets/window_fit.hpp"

#include <algorithm>
#include <climits>

namespace brindlex::host {
namespace {

// The monitor the window is on once it is shown, the primary one before.
Size work_area(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* monitor = surface != nullptr ? gdk_display_get_monitor_at_window(display, surface)
                                           : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {INT_MAX / 2, INT_MAX / 2};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

// What the window manager's frame adds around the content; zero until it
// has framed the window.
Size frame_of(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface == nullptr) return {};
  GdkRectangle outer{};
  gdk_window_get_frame_extents(surface, &outer);
  return {std::max(outer.width - gdk_window_get_width(surface), 0),
          std::max(outer.height - gdk_window_get_height(surface), 0)};
}

void set_minimum(GtkWindow* window, Size minimum) {
  // Asked of the content too: where GTK draws the frame itself (under
  // Wayland), it takes its shadows off the window's hints, and only the
  // content's own minimum comes with the title bar and shadows added.
  if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(window))) {
    gtk_widget_set_size_request(content, minimum.width, minimum.height);
  }
  GdkGeometry hints{};
  hints.min_width = minimum.width;
  hints.min_height = minimum.height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

gboolean refit_when_framed(GtkWidget* widget, GdkEvent*, gpointer) {
  auto* window = GTK_WINDOW(widget);
  const WindowSizes sizes = fit_window_sizes(work_area(window), frame_of(window));
  set_minimum(window, sizes.minimum);
  const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(widget));
  if ((state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) == 0) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    if (width > sizes.initial.width || height > sizes.initial.height) {
      gtk_window_resize(window, std::min(width, sizes.initial.width), std::min(height, sizes.initial.height));
    }
  }
  return GDK_EVENT_PROPAGATE;
}

}  // namespace

void fit_main_window(GtkWindow* window) {
  const WindowSizes sizes = fit_window_sizes(work_area(window), {});
  gtk_window_set_default_size(window, sizes.initial.width, sizes.initial.height);
  set_minimum(window, sizes.minimum);
  g_signal_connect(window, "map-event", G_CALLBACK(refit_when_framed), nullptr);
}

void fit_popup_window(GtkWindow* window, Size requested) {
  const Size room = work_area(window);
  gtk_window_set_default_size(window, std::min(requested.width, room.width), std::min(requested.height, room.height));
}

}  // namespace brindlex::host
