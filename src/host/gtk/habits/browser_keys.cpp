#include "host/gtk/habits/browser_keys.hpp"

#include <string>
#include <vector>

#include "shell/history_step.hpp"
#include "host/gtk/bridge/host_scripts.hpp"
#include "host/gtk/bridge/watch_script.hpp"

namespace brindlex::host {
namespace {

// Registered only in a world of its own, out of the page's reach.
constexpr const char* history_world = "brindlex-history";
constexpr const char* history_handler = "brindlexHistory";

struct BrowserKeys {
  WebKitWebView* view;
  PageZoom& zoom;
  double scrolled = 0;  // smooth scrolling with Ctrl held, not yet a whole step
};

// One step back (`direction` -1) or forward (+1), past built-in pages.
void travel(WebKitWebView* view, int direction) {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  std::vector<std::string> entries;
  for (int distance = 1;; ++distance) {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, direction * distance);
    if (item == nullptr) break;
    const char* uri = webkit_back_forward_list_item_get_uri(item);
    entries.emplace_back(uri != nullptr ? uri : "");
  }
  const auto steps = history_steps(entries);
  if (!steps) return;
  webkit_web_view_go_to_back_forward_list_item(
      view, webkit_back_forward_list_get_nth_item(list, direction * static_cast<int>(*steps)));
}

void toggle_full_screen(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

// True when the key pressed carries `symbol` at any level of the current
// layout: Ctrl+0 on a layout where 0 needs Shift, for example.
bool key_carries(const GdkEventKey* event, guint symbol) {
  if (gdk_keyval_to_lower(event->keyval) == symbol) return true;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  GdkKeymapKey* keys = nullptr;
  guint* symbols = nullptr;
  gint count = 0;
  bool found = false;
  if (gdk_keymap_get_entries_for_keycode(keymap, event->hardware_keycode, &keys, &symbols, &count)) {
    for (gint i = 0; i < count; ++i) found = found || (keys[i].group == event->group && symbols[i] == symbol);
  }
  g_free(keys);
  g_free(symbols);
  return found;
}

bool carries_any(const GdkEventKey* event, std::initializer_list<guint> symbols) {
  for (const guint symbol : symbols) {
    if (key_carries(event, symbol)) return true;
  }
  return false;
}

gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto& keys = *static_cast<BrowserKeys*>(data);
  const guint held = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  const bool none = held == 0;
  const bool ctrl = held == GDK_CONTROL_MASK;
  const bool ctrl_shift = held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);

  if ((key == GDK_KEY_F5 && none) || (key == GDK_KEY_r && ctrl)) {
    webkit_web_view_reload(keys.view);
  } else if ((key == GDK_KEY_F5 && held == GDK_SHIFT_MASK) || (key == GDK_KEY_r && ctrl_shift)) {
    webkit_web_view_reload_bypass_cache(keys.view);
  } else if ((ctrl || ctrl_shift) && carries_any(event, {GDK_KEY_plus, GDK_KEY_equal, GDK_KEY_KP_Add})) {
    keys.zoom.zoom_in();
  } else if ((ctrl || ctrl_shift) && carries_any(event, {GDK_KEY_minus, GDK_KEY_KP_Subtract})) {
    keys.zoom.zoom_out();
  } else if ((ctrl || ctrl_shift) && carries_any(event, {GDK_KEY_0, GDK_KEY_KP_0, GDK_KEY_KP_Insert})) {
    keys.zoom.reset();
  } else if (key == GDK_KEY_F11 && none) {
    toggle_full_screen(GTK_WINDOW(widget));
  } else if (key == GDK_KEY_Back && none) {
    travel(keys.view, -1);
  } else if (key == GDK_KEY_Forward && none) {
    travel(keys.view, +1);
  } else {
    return GDK_EVENT_PROPAGATE;
  }
  return GDK_EVENT_STOP;
}

// X buttons 8 and 9 are the mouse's back and forward buttons. They are
// the window's alone: the web view would hand them to the page as presses
// of the primary button, which could start a selection in a sheet.
gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != 8 && event->button != 9) return GDK_EVENT_PROPAGATE;
  if (event->type == GDK_BUTTON_PRESS) travel(static_cast<BrowserKeys*>(data)->view, event->button == 8 ? -1 : +1);
  return GDK_EVENT_STOP;
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto& keys = *static_cast<BrowserKeys*>(data);
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return GDK_EVENT_PROPAGATE;
  double steps = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP: steps = -1; break;
    case GDK_SCROLL_DOWN: steps = 1; break;
    case GDK_SCROLL_SMOOTH:
      keys.scrolled += event->delta_y;
      if (keys.scrolled <= -1 || keys.scrolled >= 1) {
        steps = keys.scrolled;
        keys.scrolled = 0;
      }
      break;
    default: return GDK_EVENT_PROPAGATE;
  }
  if (steps < 0) keys.zoom.zoom_in();
  if (steps > 0) keys.zoom.zoom_out();
  return GDK_EVENT_STOP;
}

// Alt+Left and Alt+Right, reported by the history script when the page
// left them alone.
void on_history_key(std::string_view step, gpointer data) {
  auto& keys = *static_cast<BrowserKeys*>(data);
  if (step == "back") travel(keys.view, -1);
  if (step == "forward") travel(keys.view, +1);
}

}  // namespace

void add_browser_keys(GtkWindow* window, WebKitWebView* view, PageZoom& zoom) {
  auto* keys = new BrowserKeys{view, zoom};
  // After the default handlers: the web view first offers each key and
  // wheel turn to the page and hands back to the window only what the
  // page did not take.
  g_signal_connect_data(window, "key-press-event", G_CALLBACK(on_key), keys,
                        [](gpointer data, GClosure*) { delete static_cast<BrowserKeys*>(data); }, G_CONNECT_AFTER);
  g_signal_connect_after(window, "scroll-event", G_CALLBACK(on_scroll), keys);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), keys);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), keys);
  add_watch_script(view, embedded::history_keys_js, history_world, history_handler, on_history_key, keys);
}

}  // namespace brindlex::host
