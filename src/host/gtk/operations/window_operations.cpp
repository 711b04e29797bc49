// Queries on the window `main` and its web view, in physical pixels, and
// the one action pages may take on the window: toggling maximized.
#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

using nlohmann::json;

// GTK measures in logical pixels and this whole factor turns them into physical ones. The window's
// own factor serves its position, its size and the pointer; monitors are described with theirs.
int scale_of(OperationCall& call) { return gtk_widget_get_scale_factor(GTK_WIDGET(call.host.window)); }

// Multiplies both coordinates, so the logical point (100, 50) at scale 2 is answered as x 200, y
// 100.
json position(int x, int y, int scale) { return json{{"x", x * scale}, {"y", y * scale}}; }
json size(int width, int height, int scale) { return json{{"width", width * scale}, {"height", height * scale}}; }

// A window not yet realized has no GdkWindow. The empty state returned then makes each flag tested
// on it false: minimized, fullscreen, always on top.
GdkWindowState state_of(OperationCall& call) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(call.host.window));
  return window ? gdk_window_get_state(window) : GdkWindowState{};
}

// Gives JSON null for a null monitor, so callers can pass on a failed lookup unchecked. Lengths
// are multiplied by the monitor's own scale, not the window's: a geometry of 1920 by 1080 at scale
// 2 is answered as 3840 by 2160.
json describe_monitor(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry{}, work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  // GDK may know no model; the name is then JSON null, since a null char pointer must not be made
  // into a string.
  return json{{"name", model ? json(model) : json()},
              {"position", position(geometry.x, geometry.y, scale)},
              {"size", size(geometry.width, geometry.height, scale)},
              {"work_area", {{"position", position(work.x, work.y, scale)}, {"size", size(work.width, work.height, scale)}}},
              {"scale_factor", scale}};
}

// Asks the window for its display, which works even before it is realized, unlike the GdkWindow
// lookups.
GdkDisplay* display_of(OperationCall& call) { return gtk_widget_get_display(GTK_WIDGET(call.host.window)); }

// Answers null while the window has no GdkWindow, as there is nothing yet to place on a monitor.
void current_monitor(OperationCall& call) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(call.host.window));
  call.answer(describe_monitor(window ? gdk_display_get_monitor_at_window(display_of(call), window) : nullptr));
}

void available_monitors(OperationCall& call) {
  GdkDisplay* display = display_of(call);
  json monitors = json::array();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    monitors.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
  }
  call.answer(std::move(monitors));
}

// Takes a point in physical pixels and answers the first monitor, in GDK's order, whose geometry
// holds it, or null when none does. A coordinate that fails its check ends the call before any
// monitor is read.
void monitor_from_point(OperationCall& call) {
  const auto x = call.number("x");
  if (!check(call, x)) return;
  const auto y = call.number("y");
  if (!check(call, y)) return;
  GdkDisplay* display = display_of(call);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // The point is brought down to the logical pixels of the monitor being tried, so it is worked
    // out again for each one.
    const double px = *x / scale, py = *y / scale;
    // The left and top edges belong to the monitor, the right and bottom ones do not. With area.x
    // 0, width 1920 and scale 2, x = 3840 gives 1920 and falls outside, left to a neighbour that
    // starts there.
    if (px >= area.x && px < area.x + area.width && py >= area.y && py < area.y + area.height) {
      return call.answer(describe_monitor(monitor));
    }
  }
  call.answer(nullptr);
}

void cursor_position(OperationCall& call) {
  GdkSeat* seat = gdk_display_get_default_seat(display_of(call));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // A display can lack a seat or a pointer. That is answered as a failure, because (0, 0) would
  // pass for a real position.
  if (pointer == nullptr) return call.answer(command_failure("Pas de pointeur sur cet écran"));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  call.answer(position(x, y, scale_of(call)));
}

// Where the web view's top left corner is on the screen, without the frame; (0, 0) while the view
// has no GdkWindow.
void inner_position(OperationCall& call) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(call.host.web_view));
  int x = 0, y = 0;
  if (window) gdk_window_get_origin(window, &x, &y);
  call.answer(position(x, y, scale_of(call)));
}

// The window with its frame, as the window manager placed it.
GdkRectangle frame_of(const OperationCall& call) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(call.host.window));
  GdkRectangle frame{};
  // Without a GdkWindow the frame stays zeroed, so outer_position answers (0, 0) and outer_size 0
  // by 0.
  if (window) gdk_window_get_frame_extents(window, &frame);
  return frame;
}

void outer_position(OperationCall& call) {
  const GdkRectangle frame = frame_of(call);
  call.answer(position(frame.x, frame.y, scale_of(call)));
}

void inner_size(OperationCall& call) {
  int width = 0, height = 0;
  // This size leaves out the window manager's frame, which outer_size counts.
  gtk_window_get_size(call.host.window, &width, &height);
  call.answer(size(width, height, scale_of(call)));
}

void outer_size(OperationCall& call) {
  const GdkRectangle frame = frame_of(call);
  call.answer(size(frame.width, frame.height, scale_of(call)));
}

void theme(OperationCall& call) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(call.host.window));
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
  // g_object_get hands over a newly allocated string, to be freed here; the test below still reads
  // it through theme_name.
  const GCharPtr owned(theme_name);
  // Either sign is enough: the preference for dark, or a theme name such as "Adwaita-dark".
  const bool dark = prefer_dark || (theme_name != nullptr && g_str_has_suffix(theme_name, "-dark"));
  call.answer(dark ? "dark" : "light");
}

// GTK only passes the request to the window manager, so the answer may leave before the state has
// changed.
void toggle_maximize(OperationCall& call) {
  if (gtk_window_is_maximized(call.host.window)) {
    gtk_window_unmaximize(call.host.window);
  } else {
    gtk_window_maximize(call.host.window);
  }
  call.answer(nullptr);
}

void mobile_only(OperationCall& call) {
  call.answer(command_failure("Opération réservée aux systèmes mobiles : " + std::string(call.name)));
}

void toggle_devtools(OperationCall& call) {
  WebKitSettings* settings = webkit_web_view_get_settings(call.host.web_view);
  // Must come before the inspector is shown, as WebKit offers it only with this setting on. It
  // stays on after the inspector closes.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(call.host.web_view);
  // The inspector has a web view of its own only while it exists, which tells open from closed.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  call.answer(nullptr);
}

// Measured from the GdkWindow that contains the view, not from the screen as in inner_position.
void webview_position(OperationCall& call) {
  GtkAllocation area{};
  gtk_widget_get_allocation(GTK_WIDGET(call.host.web_view), &area);
  call.answer(position(area.x, area.y, scale_of(call)));
}

void webview_size(OperationCall& call) {
  GtkAllocation area{};
  gtk_widget_get_allocation(GTK_WIDGET(call.host.web_view), &area);
  call.answer(size(area.width, area.height, scale_of(call)));
}

// Turns a yes or no query into an operation. Taking the query as a template argument leaves a
// plain function for the table. The queries return bool because GTK's gboolean is an int, which
// JSON would write as 1 or 0.
template <bool (*Query)(OperationCall&)>
void answer_flag(OperationCall& call) {
  call.answer(Query(call));
}

// Pairs each name with the function that answers it. The lambdas capture nothing, so they convert
// to function pointers and the table can be constexpr.
constexpr Operation operations[] = {
    {"host:window|title", [](OperationCall& call) {
       const char* title = gtk_window_get_title(call.host.window);
       call.answer(title ? title : "");
     }},
    {"host:window|theme", theme},
    {"host:window|inner_position", inner_position},
    {"host:window|outer_position", outer_position},
    {"host:window|inner_size", inner_size},
    {"host:window|outer_size", outer_size},
    {"host:window|scale_factor", [](OperationCall& call) { call.answer(scale_of(call)); }},
    {"host:window|current_monitor", current_monitor},
    {"host:window|primary_monitor",
     [](OperationCall& call) {
       GdkDisplay* display = display_of(call);
       GdkMonitor* primary = gdk_display_get_primary_monitor(display);
       // Some displays name no primary monitor; the first one then stands in, and with no monitor
       // at all the answer is null.
       call.answer(describe_monitor(primary ? primary : gdk_display_get_monitor(display, 0)));
     }},
    {"host:window|available_monitors", available_monitors},
    {"host:window|monitor_from_point", monitor_from_point},
    {"host:window|cursor_position", cursor_position},
    {"host:window|list", [](OperationCall& call) { call.answer(json::array({std::string(main_window_label)})); }},
    {"host:window|is_focused", answer_flag<[](OperationCall& c) -> bool { return gtk_window_is_active(c.host.window); }>},
    {"host:window|is_maximized",
     answer_flag<[](OperationCall& c) -> bool { return gtk_window_is_maximized(c.host.window); }>},
    {"host:window|is_minimized",
     answer_flag<[](OperationCall& c) -> bool { return (state_of(c) & GDK_WINDOW_STATE_ICONIFIED) != 0; }>},
    {"host:window|is_fullscreen",
     answer_flag<[](OperationCall& c) -> bool { return (state_of(c) & GDK_WINDOW_STATE_FULLSCREEN) != 0; }>},
    {"host:window|is_visible",
     answer_flag<[](OperationCall& c) -> bool { return gtk_widget_is_visible(GTK_WIDGET(c.host.window)); }>},
    {"host:window|is_decorated",
     answer_flag<[](OperationCall& c) -> bool { return gtk_window_get_decorated(c.host.window); }>},
    {"host:window|is_resizable",
     answer_flag<[](OperationCall& c) -> bool { return gtk_window_get_resizable(c.host.window); }>},
    {"host:window|is_closable",
     answer_flag<[](OperationCall& c) -> bool { return gtk_window_get_deletable(c.host.window); }>},
    {"host:window|is_maximizable",
     answer_flag<[](OperationCall& c) -> bool { return gtk_window_get_resizable(c.host.window); }>},
    {"host:window|is_minimizable", answer_flag<[](OperationCall&) -> bool { return true; }>},
    {"host:window|is_enabled",
     answer_flag<[](OperationCall& c) -> bool { return gtk_widget_is_sensitive(GTK_WIDGET(c.host.window)); }>},
    {"host:window|is_always_on_top",
     answer_flag<[](OperationCall& c) -> bool { return (state_of(c) & GDK_WINDOW_STATE_ABOVE) != 0; }>},
    {"host:window|activity_name", mobile_only},
    {"host:window|scene_identifier", mobile_only},
    {"host:window|toggle_maximize", toggle_maximize},
    {"host:webview|list",
     [](OperationCall& call) {
       // The braces make a list of one object, whose two labels are the same.
       call.answer(json::array({{{"label", main_window_label}, {"window_label", main_window_label}}}));
     }},
    {"host:webview|position", webview_position},
    {"host:webview|size", webview_size},
    {"host:webview|toggle_devtools", toggle_devtools},
};

}  // namespace

// The span stays valid for the whole run, since the table has static storage.
std::span<const Operation> window_operations() { return operations; }

}  // namespace brindlex::host
