/*
 * Renders a menu of the model into a GTK menu shell and keeps the widgets matched to it. rebuild
 * empties the shell and fills it again, going down into submenus, while refresh reapplies one
 * entry to the widget it already has, found by id in m_entries. MenuViews passes both calls on to
 * the registered views. In the other direction, on_activate reports a click to the owner's
 * callback.
 */
#include "host/gtk/habits/menus/menu_view.hpp"

#include <algorithm>

namespace brindlex::host {
namespace {

struct Activation {
  MenuView* view;
  std::string item;
};

// A one-byte key is taken as a character, such as ","; anything longer is looked up as a GDK key
// name, such as "F5". An unknown name gives 0, which apply treats as no shortcut.
guint keyval_of(const menus::Accelerator& shortcut) {
  if (shortcut.key.size() == 1) return gdk_unicode_to_keyval(static_cast<guint32>(shortcut.key[0]));
  const guint key = gdk_keyval_from_name(shortcut.key.c_str());
  return key == GDK_KEY_VoidSymbol ? 0 : key;
}

GdkModifierType modifiers_of(const menus::Accelerator& shortcut) {
  unsigned mask = 0;
  if (shortcut.ctrl) mask |= GDK_CONTROL_MASK;
  if (shortcut.shift) mask |= GDK_SHIFT_MASK;
  if (shortcut.alt) mask |= GDK_MOD1_MASK;
  if (shortcut.super) mask |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(mask);
}

// Expects rows of 8-bit RGBA without padding: a picture 32 pixels wide has 128 bytes a row. The
// bytes are copied, so the pixbuf does not depend on the icon's buffer.
GObjectPtr<GdkPixbuf> pixbuf_of(const menus::MenuIcon& icon) {
  g_autoptr(GBytes) pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  return adopt(gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
}

}  // namespace

void MenuViews::rebuild_all() {
  for (MenuView* view : m_views) view->rebuild();
}

void MenuViews::refresh_all(std::string_view item) {
  for (MenuView* view : m_views) view->refresh(item);
}

// The shell may be new and floating or already owned, as a pop-up's menu is: ref_sink leaves the
// view with a reference of its own in both cases.
MenuView::MenuView(MenuViews& views, std::string root, GtkMenuShell* shell, Chosen on_chosen)
    : m_views(views),
      m_root(std::move(root)),
      m_shell(GTK_MENU_SHELL(g_object_ref_sink(shell))),
      m_accelerators(adopt(gtk_accel_group_new())),
      m_on_chosen(std::move(on_chosen)) {
  m_views.m_views.push_back(this);
  rebuild();
}

MenuView::~MenuView() {
  std::erase(m_views.m_views, this);
  clear();
}

void MenuView::clear() {
  GList* children = gtk_container_get_children(GTK_CONTAINER(m_shell.get()));
  // The list is a copy, so destroying children does not disturb the walk. A submenu goes with the
  // item it hangs on, which is why m_entries, holding bare widget pointers, is emptied as a whole.
  for (GList* child = children; child != nullptr; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  g_list_free(children);
  m_entries.clear();
}

void MenuView::rebuild() {
  clear();
  // A root that is gone (a submenu the page removed) shows as empty.
  if (const auto root = m_views.model().find_menu(m_root)) fill(m_shell.get(), **root);
}

void MenuView::refresh(std::string_view id) {
  // refresh_all asks each view, including those that do not show the entry.
  const auto found = m_entries.find(id);
  if (found == m_entries.end()) return;
  if (const auto item = m_views.model().find_item(id)) apply(**item, found->second);
}

void MenuView::fill(GtkMenuShell* shell, const menus::Menu& menu) {
  // One entry with an icon makes its siblings in the same menu keep room for one; a menu bar
  // reserves none.
  const bool icons = std::ranges::any_of(menu.entries, [&](const std::string& id) {
    const auto item = m_views.model().find_item(id);
    return item && (*item)->icon != nullptr;
  });
  for (const std::string& id : menu.entries) {
    const auto item = m_views.model().find_item(id);
    if (!item) continue;
    GtkWidget* widget = build(**item, icons && !GTK_IS_MENU_BAR(shell));
    gtk_menu_shell_append(shell, widget);
    gtk_widget_show_all(widget);
  }
}

GtkWidget* MenuView::build(const menus::MenuItem& item, bool beside_icons) {
  if (item.kind == menus::ItemKind::separator) {
    GtkWidget* separator = gtk_separator_menu_item_new();
    m_entries.insert_or_assign(item.id, Entry{.item = separator});
    return separator;
  }
  GtkWidget* widget = item.kind == menus::ItemKind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  // Picture, text with its access key, and the shortcut at the far end.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* image = gtk_image_new();
  // Keeps the show_all in fill from revealing a picture that apply has hidden.
  gtk_widget_set_no_show_all(image, TRUE);
  GtkWidget* label = gtk_accel_label_new("");
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  // The label draws the shortcut it finds on this widget, where apply installs it.
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
  gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget), box);

  // Filling the submenu below adds more entries to m_entries; a std::map keeps this iterator valid
  // meanwhile.
  auto [entry, added] = m_entries.insert_or_assign(
      item.id, Entry{.item = widget, .label = label, .image = image, .beside_icons = beside_icons});
  if (item.kind == menus::ItemKind::submenu) {
    // An empty submenu would open as a blank box: it shows greyed out
    // instead (see apply), with nothing to open.
    const auto menu = m_views.model().find_menu(item.id);
    if (menu && !(*menu)->entries.empty()) {
      GtkWidget* submenu = gtk_menu_new();
      fill(GTK_MENU_SHELL(submenu), **menu);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    }
  } else {
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate), new Activation{this, item.id},
                          [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
  }
  // Has to follow the submenu's attachment, since apply greys out a submenu item that has none.
  apply(item, entry->second);
  return widget;
}

void MenuView::apply(const menus::MenuItem& item, Entry& entry) {
  if (item.kind == menus::ItemKind::separator) return;
  gtk_label_set_text_with_mnemonic(GTK_LABEL(entry.label), item.text.c_str());
  const bool empty_submenu = item.kind == menus::ItemKind::submenu &&
                             gtk_menu_item_get_submenu(GTK_MENU_ITEM(entry.item)) == nullptr;
  gtk_widget_set_sensitive(entry.item, item.enabled && !empty_submenu);
  if (item.kind == menus::ItemKind::check) {
    // Changing the mark emits "activate"; the flag makes on_activate ignore it.
    m_applying = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.item), item.checked);
    m_applying = false;
  }

  if (item.icon) {
    gtk_image_set_from_pixbuf(GTK_IMAGE(entry.image), pixbuf_of(*item.icon).get());
  } else {
    gtk_image_clear(GTK_IMAGE(entry.image));
  }
  gtk_widget_set_size_request(entry.image, entry.beside_icons ? menu_icon_size : -1, -1);
  gtk_widget_set_visible(entry.image, item.icon != nullptr || entry.beside_icons);

  // Removed by the key and modifiers remembered in the entry, because the model already holds the
  // new shortcut.
  if (entry.key != 0) gtk_widget_remove_accelerator(entry.item, m_accelerators.get(), entry.key, entry.modifiers);
  entry.key = 0;
  if (item.shortcut && item.kind != menus::ItemKind::submenu) {
    entry.key = keyval_of(*item.shortcut);
    entry.modifiers = modifiers_of(*item.shortcut);
    if (entry.key != 0) {
      gtk_widget_add_accelerator(entry.item, "activate", m_accelerators.get(), entry.key, entry.modifiers,
                                 GTK_ACCEL_VISIBLE);
    }
  }
}

void MenuView::on_activate(GtkMenuItem* widget, gpointer data) {
  const auto* activation = static_cast<const Activation*>(data);
  MenuView* view = activation->view;
  if (view->m_applying) return;
  // GTK flips a check item before connected handlers run, so this is the new state; other entries
  // report false.
  const bool checked = GTK_IS_CHECK_MENU_ITEM(widget) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
  // A copy: what the choice sets off may rebuild this view.
  const std::string item = activation->item;
  view->m_on_chosen(item, checked);
}

}  // namespace brindlex::host
