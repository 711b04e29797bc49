#pragma once
// One place where a page's menu is shown: the window's menu bar, a pop-up
// or a tray icon's menu. The view renders the model's menu into the GTK
// menu shell it is given and keeps the widgets in step as the page changes
// the menu. Every view registers with its MenuViews, which tells all of
// them about each change.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/gtk/gobject_ptr.hpp"
#include "menus/menu_model.hpp"

namespace brindlex::host {

// Entry pictures are scaled to this, the menu icon size of GTK themes.
inline constexpr int menu_icon_size = 16;

class MenuView;

class MenuViews {
 public:
  explicit MenuViews(const menus::MenuModel& model) : m_model(model) {}

  const menus::MenuModel& model() const { return m_model; }
  // After entries were added or removed somewhere.
  void rebuild_all();
  // After one entry's text, state, icon or shortcut changed.
  void refresh_all(std::string_view item);

 private:
  friend class MenuView;
  const menus::MenuModel& m_model;
  std::vector<MenuView*> m_views;
};

class MenuView {
 public:
  // Called when the user chooses an entry; `checked` is a check entry's
  // new state.
  using Chosen = std::function<void(const std::string& item, bool checked)>;

  // `shell` is a GtkMenu or GtkMenuBar; the view holds a reference.
  MenuView(MenuViews& views, std::string root, GtkMenuShell* shell, Chosen on_chosen);
  MenuView(const MenuView&) = delete;
  MenuView& operator=(const MenuView&) = delete;
  // Takes its entries out of the shell, so that nothing chosen later can
  // reach a view that is gone.
  ~MenuView();

  const std::string& root() const { return m_root; }
  GtkMenuShell* shell() const { return m_shell.get(); }
  // The shortcuts of the entries; the window's menu bar attaches them to
  // the window so that they work while the page has the keyboard.
  GtkAccelGroup* accelerators() const { return m_accelerators.get(); }

  void rebuild();
  void refresh(std::string_view item);

 private:
  struct Entry {
    GtkWidget* item = nullptr;
    GtkWidget* label = nullptr;
    GtkWidget* image = nullptr;
    bool beside_icons = false;  // keeps an icon's room so texts line up
    guint key = 0;  // the shortcut installed now, if any
    GdkModifierType modifiers{};
  };

  void clear();
  void fill(GtkMenuShell* shell, const menus::Menu& menu);
  GtkWidget* build(const menus::MenuItem& item, bool beside_icons);
  void apply(const menus::MenuItem& item, Entry& entry);
  static void on_activate(GtkMenuItem* widget, gpointer data);

  MenuViews& m_views;
  std::string m_root;
  GObjectPtr<GtkMenuShell> m_shell;
  GObjectPtr<GtkAccelGroup> m_accelerators;
  Chosen m_on_chosen;
  std::map<std::string, Entry, std::less<>> m_entries;
  bool m_applying = false;  // setting a check mark from the model is not a choice
};

}  // namespace brindlex::host
