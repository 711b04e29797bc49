#pragma once
// Icons in the desktop's notification area, through the StatusNotifierItem
// protocol (libayatana-appindicator). Each icon's picture is a PNG file the
// program writes into a private temporary folder (or the folder the page
// chooses) and removes again; its menu is one of the page's menus, shown
// through a MenuView.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "operations/tray_settings.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/habits/menus/menu_host.hpp"

namespace brindlex::host {

inline constexpr std::string_view no_tray_host_text =
    "Pas de zone de notification sur ce bureau (aucun hôte StatusNotifierItem sur le bus de session)";

struct TraySettings : TrayBasics {
  GObjectPtr<GdkPixbuf> image;  // none: the window's icon
};

class TrayIcons {
 public:
  TrayIcons(MenuHost& menus, GtkWindow* window);
  TrayIcons(const TrayIcons&) = delete;
  TrayIcons& operator=(const TrayIcons&) = delete;
  // Takes the icons down and removes the files and the folder it wrote.
  ~TrayIcons();

  // Asks the session bus whether a tray host is running (a
  // StatusNotifierWatcher with a host registered); `done` runs later on
  // the main thread.
  static void find_tray_host(std::move_only_function<void(bool found)> done);

  // Everything in `settings` that can be refused, before the slow search
  // for a tray host.
  menus::Result<void> check(const TraySettings& settings) const;
  menus::Result<std::string> add(TraySettings settings);
  menus::Result<void> remove(std::string_view id);
  // Fails with the unknown-icon text.
  menus::Result<void> known(std::string_view id) const;
  // {id, title, tooltip, visible, menu, show_menu_on_left_click, icon_file},
  // or null.
  nlohmann::json describe(std::string_view id) const;

  menus::Result<void> set_image(std::string_view id, GObjectPtr<GdkPixbuf> image);
  menus::Result<void> set_menu(std::string_view id, const std::optional<std::string>& menu);
  menus::Result<void> set_title(std::string_view id, const std::optional<std::string>& title);
  menus::Result<void> set_tooltip(std::string_view id, const std::optional<std::string>& tooltip);
  menus::Result<void> set_visible(std::string_view id, bool visible);
  menus::Result<void> set_temp_dir(std::string_view id, const std::string& path);

 private:
  struct Icon;
  menus::Result<Icon*> find(std::string_view id) const;
  menus::Result<std::filesystem::path> private_folder();
  menus::Result<void> write_image(Icon& icon, const std::filesystem::path& folder);
  void show_image(Icon& icon);

  MenuHost& m_menus;
  GtkWindow* m_window;
  std::map<std::string, std::unique_ptr<Icon>, std::less<>> m_icons;
  std::filesystem::path m_private_folder;  // made on first use
  unsigned m_next_number = 1;        // names the icon's files and its desktop id
  unsigned m_next_generated_id = 1;  // "tray-<n>" for icons the page does not name
};

}  // namespace brindlex::host
