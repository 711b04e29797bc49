#pragma once
// The menus pages build, and where they are shown: the window's menu bar,
// pop-ups and (through TrayIcons) tray icons. A choice reaches the page as
// the event `brindlex://menu-item` with {id, menu, checked?, tray?}, except
// for entries with an action of their own (the default menu's), which do
// it instead.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "bridge/responder.hpp"
#include "host/gtk/bridge/event_hub.hpp"
#include "host/gtk/habits/menus/menu_view.hpp"
#include "menus/menu_choice.hpp"
#include "menus/menu_model.hpp"

namespace brindlex::host {

inline constexpr std::string_view menu_item_event = menus::menu_item_event;

class MenuHost {
 public:
  MenuHost(GtkWindow* window, WebKitWebView* web_view, EventHub& events);
  MenuHost(const MenuHost&) = delete;
  MenuHost& operator=(const MenuHost&) = delete;
  ~MenuHost();

  menus::MenuModel& model() { return m_model; }
  MenuViews& views() { return m_views; }

  // Shows `menu` as the window's menu bar, above the page; none takes the
  // bar away.
  menus::Result<void> set_window_menu(const std::optional<std::string>& menu);

  // Pops `menu` up at `at` (the page's CSS pixels, as in a mouse event's
  // clientX/clientY), or at the pointer; answers when it closes with the
  // chosen entry's id, or null.
  void popup(const std::string& menu, std::optional<std::pair<double, double>> at, Responder responder);

  // A view of `menu` for a tray icon's menu; choices carry the icon's id.
  std::unique_ptr<MenuView> tray_view(const std::string& menu, GtkMenuShell* shell, std::string tray);

 private:
  struct Popup;
  void chosen(const std::string& item, bool checked, const std::optional<std::string>& tray);
  void act(menus::MenuAction action);

  GtkWindow* m_window;
  WebKitWebView* m_web_view;
  EventHub& m_events;
  menus::MenuModel m_model;
  MenuViews m_views{m_model};
  std::unique_ptr<MenuView> m_window_bar;
};

}  // namespace brindlex::host
