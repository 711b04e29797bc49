/*
 * Shows menus of one model as a window bar, pop-ups and tray menus, and routes the choices made in
 * them through chosen. That method first brings a check mark up to date in the model and the
 * views, then either runs the entry's own action or emits an event for the page. A pop-up keeps
 * its state in a heap record: closing the menu queues an idle call, which answers the responder
 * and frees the record.
 */
#include "host/gtk/habits/menus/menu_host.hpp"

#include <utility>

#include "host/gtk/widgets/main_window.hpp"

namespace brindlex::host {

// One open pop-up, from popup until finish deletes it. No object owns the record in between; the
// signal handler and the idle call hold plain pointers to it, so finish must run exactly once.
struct MenuHost::Popup {
  GObjectPtr<GtkWidget> menu;  // a GtkMenu, a toplevel of its own until destroyed
  std::unique_ptr<MenuView> view;
  Responder responder;
  std::optional<std::string> chosen;
  bool closing = false;

  // Answers and takes the menu down; the menu's signals can no longer
  // reach this record once it is gone.
  static void finish(Popup* popup, CommandResult result) {
    const std::unique_ptr<Popup> finished(popup);
    // Comes before the destroy: a "deactivate" sent while the menu is taken down would otherwise
    // queue an idle call on a record about to be freed.
    g_signal_handlers_disconnect_by_data(finished->menu.get(), finished.get());
    finished->responder.answer(std::move(result));
    gtk_widget_destroy(finished->menu.get());
    finished->view.reset();
  }
};

namespace {

// What GTK positions and grabs a pop-up from, as if the pointer had asked
// for it: the page's request is not an input event of its own.
GdkEvent* pointer_trigger(GdkWindow* window, GdkDevice* pointer) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  // Freeing the event also drops a reference to its window, so it is given one of its own.
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.time = GDK_CURRENT_TIME;
  event->button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(event, pointer);
  return event;
}

}  // namespace

MenuHost::MenuHost(GtkWindow* window, WebKitWebView* web_view, EventHub& events)
    : m_window(window), m_web_view(web_view), m_events(events) {}

MenuHost::~MenuHost() = default;

void MenuHost::chosen(const std::string& id, bool checked, const std::optional<std::string>& tray) {
  const auto item = m_model.find_item(id);
  // An id the model no longer knows chooses nothing.
  if (!item) return;
  if ((*item)->kind == menus::ItemKind::check) {
    // The widget that was clicked shows the new mark already; the model and
    // every other place showing the entry follow it.
    (void)m_model.set_checked(id, checked);
    m_views.refresh_all(id);
  }
  // Tested after the check mark is handled, so a check entry with an action of its own still
  // toggles.
  if ((*item)->action != menus::MenuAction::none) return act((*item)->action);

  m_events.emit(menu_item_event, menus::menu_choice_payload(**item, checked, tray));
}

void MenuHost::act(menus::MenuAction action) {
  const auto edit = [this](const char* command) { webkit_web_view_execute_editing_command(m_web_view, command); };
  switch (action) {
    case menus::MenuAction::none: break;
    // The same request as the window's close button.
    case menus::MenuAction::quit: gtk_window_close(m_window); break;
    case menus::MenuAction::undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
    case menus::MenuAction::redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
    case menus::MenuAction::cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
    case menus::MenuAction::copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
    case menus::MenuAction::paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
    case menus::MenuAction::select_all: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case menus::MenuAction::fullscreen: {
      GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
      // A window not yet realized has no GdkWindow and counts as not fullscreen.
      const bool full = window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
      full ? gtk_window_unfullscreen(m_window) : gtk_window_fullscreen(m_window);
      break;
    }
    case menus::MenuAction::minimize: gtk_window_iconify(m_window); break;
  }
}

menus::Result<void> MenuHost::set_window_menu(const std::optional<std::string>& menu) {
  if (menu) {
    // Looked up before anything is taken down: an unknown id leaves the present bar in place.
    if (const auto found = m_model.find_menu(*menu); !found) return std::unexpected(found.error());
  }
  if (m_window_bar) {
    // The window gives up the accelerator group and the bar while the view can still name them;
    // the reset then destroys the entries.
    gtk_window_remove_accel_group(m_window, m_window_bar->accelerators());
    gtk_container_remove(GTK_CONTAINER(content_box(m_window)), GTK_WIDGET(m_window_bar->shell()));
    m_window_bar.reset();
  }
  if (!menu) return {};

  m_window_bar = std::make_unique<MenuView>(m_views, *menu, GTK_MENU_SHELL(gtk_menu_bar_new()),
                                            [this](const std::string& item, bool checked) {
                                              chosen(item, checked, std::nullopt);
                                            });
  GtkWidget* bar = GTK_WIDGET(m_window_bar->shell());
  GtkBox* box = content_box(m_window);
  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(box, bar, 0);
  gtk_window_add_accel_group(m_window, m_window_bar->accelerators());
  gtk_widget_show(bar);
  return {};
}

void MenuHost::popup(const std::string& menu, std::optional<std::pair<double, double>> at, Responder responder) {
  if (const auto found = m_model.find_menu(menu); !found) return responder.answer(command_failure(found.error()));

  auto* popup = new Popup{.menu = adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_new()))),
                          .view = nullptr,
                          .responder = std::move(responder),
                          .chosen = {}};
  // Built after the record, because the callback writes the choice into it and needs its address.
  popup->view = std::make_unique<MenuView>(m_views, menu, GTK_MENU_SHELL(popup->menu.get()),
                                           [this, popup](const std::string& item, bool checked) {
                                             popup->chosen = item;
                                             chosen(item, checked, std::nullopt);
                                           });
  // The choice is made just after the menu closes: answer once both are
  // done.
  g_signal_connect(popup->menu.get(), "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer data) {
                     auto* closed = static_cast<Popup*>(data);
                     // Only the first "deactivate" queues the answer. Choosing "save" closes the
                     // menu, sets closing and queues the idle call; the activation then stores
                     // "save" in chosen, and the idle call answers with it. A menu dismissed
                     // without a choice leaves chosen empty and answers null.
                     if (std::exchange(closed->closing, true)) return;
                     g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer done) -> gboolean {
                       auto* finished = static_cast<Popup*>(done);
                       Popup::finish(finished, finished->chosen ? nlohmann::json(*finished->chosen) : nlohmann::json());
                       return G_SOURCE_REMOVE;
                     }, closed, nullptr);
                   }),
                   popup);

  GtkWidget* toplevel = GTK_WIDGET(m_window);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(toplevel));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (window != nullptr && pointer != nullptr) {
    GdkRectangle place{0, 0, 1, 1};
    if (at) {
      // Page coordinates become window coordinates, with fractions cut off: if the web view starts
      // 30 pixels below the window's top left corner, (10.6, 20) becomes (10, 50).
      gtk_widget_translate_coordinates(GTK_WIDGET(m_web_view), toplevel, static_cast<int>(at->first),
                                       static_cast<int>(at->second), &place.x, &place.y);
    } else {
      gdk_window_get_device_position(window, pointer, &place.x, &place.y, nullptr);
    }
    g_autoptr(GdkEvent) trigger = pointer_trigger(window, pointer);
    gtk_menu_popup_at_rect(GTK_MENU(popup->menu.get()), window, &place, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
  }
  // With closing set, the menu has already come and gone and the idle call will answer; finishing
  // here too would free the record twice.
  if (!gtk_widget_get_visible(popup->menu.get()) && !popup->closing) {
    // No grab (another program holds the pointer) or no window yet.
    Popup::finish(popup, command_failure("Le menu n'a pas pu s'ouvrir : " + menu));
  }
}

// The view registers in m_views and its callback holds this host, so the caller must destroy it
// before the MenuHost.
std::unique_ptr<MenuView> MenuHost::tray_view(const std::string& menu, GtkMenuShell* shell, std::string tray) {
  return std::make_unique<MenuView>(m_views, menu, shell,
                                    [this, tray = std::move(tray)](const std::string& item, bool checked) {
                                      chosen(item, checked, tray);
                                    });
}

}  // namespace brindlex::host
