/*
 * Puts icons in the desktop's tray through the AppIndicator library and lets their picture, texts,
 * menu and visibility be changed by id. The library is given pictures by file name, so each Icon
 * record owns a PNG on disk besides its indicator and GTK menu, and erasing the record from
 * m_icons takes all three down. add completes the file and the indicator before it stores the
 * record, so a failure on the way leaves no icon behind. find_tray_host works apart from these
 * records: it asks over D-Bus, in two asynchronous steps, whether anything draws tray icons.
 */
#include "host/gtk/habits/menus/tray_icons.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <cerrno>
#include <system_error>

#include "base/io_error.hpp"
#include "base/utf8.hpp"
#include "menus/tray_texts.hpp"

namespace brindlex::host {
namespace {

namespace fs = std::filesystem;
using FoundFn = std::move_only_function<void(bool)>;

// A watcher that stays silent this long counts as no tray host.
constexpr int tray_host_timeout_ms = 5000;

void on_watcher_answer(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<FoundFn> done(static_cast<FoundFn*>(data));
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  bool registered = false;
  // A missing reply, whether from an error, a timeout or no watcher on the bus, leaves registered
  // false.
  if (reply != nullptr) {
    g_autoptr(GVariant) value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The property arrives as a variant that could hold another type, so the type is tested before
    // the value is read.
    registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  }
  (*done)(registered);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  // The callback has one owner at a time: this pointer until the call is sent, then
  // on_watcher_answer, which receives it through release. Without a bus it is called and freed
  // here.
  std::unique_ptr<FoundFn> done(static_cast<FoundFn*>(data));
  const auto bus = adopt(g_bus_get_finish(result, nullptr));
  if (!bus) return (*done)(false);
  // A watcher alone shows nothing: some program must have registered as
  // the host that draws the icons.
  g_dbus_connection_call(bus.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                         "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, tray_host_timeout_ms, nullptr,
                         on_watcher_answer, done.release());
}

}  // namespace

// All that one tray icon owns. menu is the id of a menu in the model and menu_view its rendering
// inside menu_widget; with no menu chosen the widget stays, empty.
struct TrayIcons::Icon {
  std::string id;
  // Stands in file and indicator names in place of id, which the caller may choose freely.
  unsigned number = 0;
  // A GtkMenu, shared with the library, which may destroy it when the
  // indicator goes: the reference keeps it valid until then.
  GObjectPtr<GtkWidget> menu_widget;
  GObjectPtr<AppIndicator> indicator;
  std::unique_ptr<MenuView> menu_view;
  std::optional<std::string> menu;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  bool visible = true;
  GObjectPtr<GdkPixbuf> image;
  fs::path temp_dir;   // empty: the program's private folder
  fs::path icon_file;  // written by the program
  unsigned icon_serial = 0;

  Icon() = default;
  Icon(const Icon&) = delete;
  Icon& operator=(const Icon&) = delete;
  ~Icon() {
    // The view goes first, while the menu it clears is still whole. The indicator follows, then
    // the menu, and the picture file is deleted only once the indicator has been released.
    menu_view.reset();
    indicator.reset();  // unregisters from the tray host
    if (menu_widget) gtk_widget_destroy(menu_widget.get());
    std::error_code ignored;
    if (!icon_file.empty()) fs::remove(icon_file, ignored);
  }
};

TrayIcons::TrayIcons(MenuHost& menus, GtkWindow* window) : m_menus(menus), m_window(window) {}

TrayIcons::~TrayIcons() {
  // Icons delete their own files, including those in folders set by set_temp_dir; after that only
  // the private folder is left to remove.
  m_icons.clear();
  std::error_code ignored;
  if (!m_private_folder.empty()) fs::remove_all(m_private_folder, ignored);
}

// done is called later from the main loop, once, with false for any failure on the way.
void TrayIcons::find_tray_host(std::move_only_function<void(bool found)> done) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, new FoundFn(std::move(done)));
}

menus::Result<TrayIcons::Icon*> TrayIcons::find(std::string_view id) const {
  const auto found = m_icons.find(id);
  if (found == m_icons.end()) return std::unexpected(menus::unknown_tray_icon_text(id));
  // The pointer stays good until the icon is removed; the map keeps ownership.
  return found->second.get();
}

menus::Result<void> TrayIcons::check(const TraySettings& settings) const {
  return check_new_tray(settings, [this](std::string_view id) { return m_icons.contains(id); }, m_menus.model());
}

menus::Result<fs::path> TrayIcons::private_folder() {
  // Created when the first picture needs it and shared by the icons that have no folder of their
  // own.
  if (m_private_folder.empty()) {
    g_autoptr(GError) error = nullptr;
    const GCharPtr made(g_dir_make_tmp("brindlex-vellumory-XXXXXX", &error));
    if (!made) return std::unexpected("Dossier temporaire impossible à créer : " + std::string(error->message));
    m_private_folder = made.get();
  }
  return m_private_folder;
}

// Saves icon.image under a fresh name, such as icone-3-1.png and then icone-3-2.png for icon
// number 3. The previous file is deleted only after the new one is written, so a failed save
// leaves the shown picture on disk. After a success the caller must run show_image, as the
// indicator still names the deleted file.
menus::Result<void> TrayIcons::write_image(Icon& icon, const fs::path& folder) {
  // A new name for each picture: tray hosts keep showing a file they know.
  const fs::path file =
      folder / ("icone-" + std::to_string(icon.number) + "-" + std::to_string(++icon.icon_serial) + ".png");
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save(icon.image.get(), file.c_str(), "png", &error, nullptr)) {
    return std::unexpected("Écriture de l'icône impossible : " + std::string(error->message));
  }
  std::error_code ignored;
  if (!icon.icon_file.empty()) fs::remove(icon.icon_file, ignored);
  icon.icon_file = file;
  return {};
}

void TrayIcons::show_image(Icon& icon) {
  const std::string tooltip = icon.tooltip.value_or("");
  // Picture and description go out in one call, so a change to either one passes through here.
  app_indicator_set_icon_full(icon.indicator.get(), icon.icon_file.empty() ? "image-missing" : icon.icon_file.c_str(),
                              tooltip.c_str());
}

menus::Result<std::string> TrayIcons::add(TraySettings settings) {
  if (auto checked = check(settings); !checked) return std::unexpected(checked.error());
  auto icon = std::make_unique<Icon>();
  icon->number = m_next_number++;
  if (settings.id) {
    icon->id = *settings.id;
  } else {
    // Skips generated ids that are already taken: if "tray-4" exists, the next number is tried.
    do {
      icon->id = "tray-" + std::to_string(m_next_generated_id++);
    } while (m_icons.contains(icon->id));
  }
  icon->image = settings.image ? std::move(settings.image) : nullptr;
  if (!icon->image) {
    // The window lends its icon without giving up a reference, hence retain. If the window has
    // none either, no file is written and the indicator shows "image-missing".
    if (GdkPixbuf* window_icon = gtk_window_get_icon(m_window)) icon->image = retain(window_icon);
  }
  if (icon->image) {
    const auto folder = private_folder();
    if (!folder) return std::unexpected(folder.error());
    if (auto written = write_image(*icon, *folder); !written) return std::unexpected(written.error());
  }

  const std::string indicator_id = "brindlex-vellumory-" + std::to_string(icon->number);
  icon->indicator = adopt(app_indicator_new(indicator_id.c_str(), "image-missing",
                                            APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  icon->title = settings.title;
  icon->tooltip = settings.tooltip;
  icon->visible = settings.visible;
  show_image(*icon);
  app_indicator_set_title(icon->indicator.get(), icon->title.value_or("").c_str());
  // The protocol's hosts want a menu to show, even an empty one.
  icon->menu_widget = adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  app_indicator_set_menu(icon->indicator.get(), GTK_MENU(icon->menu_widget.get()));
  app_indicator_set_status(icon->indicator.get(),
                           icon->visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);

  // Copied before the record is moved into the map, since icon is null from then on.
  const std::string id = icon->id;
  Icon& stored = *m_icons.emplace(id, std::move(icon)).first->second;
  // set_menu looks the icon up by id, so it can run only once the record is stored.
  if (settings.menu) (void)set_menu(stored.id, settings.menu);
  return id;
}

menus::Result<void> TrayIcons::remove(std::string_view id) {
  const auto found = m_icons.find(id);
  if (found == m_icons.end()) return std::unexpected(menus::unknown_tray_icon_text(id));
  // Destroying the record takes the icon out of the tray and deletes its file.
  m_icons.erase(found);
  return {};
}

menus::Result<void> TrayIcons::known(std::string_view id) const {
  if (const auto icon = find(id); !icon) return std::unexpected(icon.error());
  return {};
}

nlohmann::json TrayIcons::describe(std::string_view id) const {
  const auto icon = find(id);
  // An unknown id is described as null, and so is each text that was not set.
  if (!icon) return nullptr;
  const auto text = [](const std::optional<std::string>& value) { return value ? nlohmann::json(*value) : nlohmann::json(); };
  const Icon& i = **icon;
  return {{"id", i.id},
          {"title", text(i.title)},
          {"tooltip", text(i.tooltip)},
          {"visible", i.visible},
          {"menu", text(i.menu)},
          {"show_menu_on_left_click", true},
          {"icon_file", i.icon_file.empty() ? nlohmann::json() : nlohmann::json(lossy_utf8(i.icon_file.string()))}};
}

menus::Result<void> TrayIcons::set_image(std::string_view id, GObjectPtr<GdkPixbuf> image) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  const auto folder = (*icon)->temp_dir.empty() ? private_folder() : menus::Result<fs::path>((*icon)->temp_dir);
  if (!folder) return std::unexpected(folder.error());
  // write_image saves the picture held by the record, so the new one goes in first. After a
  // success, image holds the old picture and releases it on return.
  std::swap((*icon)->image, image);
  if (auto written = write_image(**icon, *folder); !written) {
    std::swap((*icon)->image, image);  // keep the picture that is shown
    return written;
  }
  show_image(**icon);
  return {};
}

menus::Result<void> TrayIcons::set_menu(std::string_view id, const std::optional<std::string>& menu) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  if (menu) {
    // An unknown menu is refused before the present one is touched.
    if (const auto found = m_menus.model().find_menu(*menu); !found) return std::unexpected(found.error());
  }
  Icon& i = **icon;
  // The old view must be gone before the new one is built. Both fill the same menu_widget, and a
  // view's destructor destroys the entries it finds there, so a plain replacement would wipe out
  // the new ones.
  i.menu_view.reset();
  i.menu = menu;
  if (menu) i.menu_view = m_menus.tray_view(*menu, GTK_MENU_SHELL(i.menu_widget.get()), i.id);
  return {};
}

menus::Result<void> TrayIcons::set_title(std::string_view id, const std::optional<std::string>& title) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  (*icon)->title = title;
  // The library gets an empty string for no title, while the record keeps the difference for
  // describe.
  app_indicator_set_title((*icon)->indicator.get(), title.value_or("").c_str());
  return {};
}

// The library offers no tooltip of its own: the text goes out as the
// icon's accessible description, which tray hosts read out and show.
menus::Result<void> TrayIcons::set_tooltip(std::string_view id, const std::optional<std::string>& tooltip) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  (*icon)->tooltip = tooltip;
  show_image(**icon);
  return {};
}

menus::Result<void> TrayIcons::set_visible(std::string_view id, bool visible) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  (*icon)->visible = visible;
  // A passive indicator is hidden but keeps its menu and picture, so showing it again needs
  // nothing else.
  app_indicator_set_status((*icon)->indicator.get(),
                           visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
  return {};
}

menus::Result<void> TrayIcons::set_temp_dir(std::string_view id, const std::string& path) {
  const auto icon = find(id);
  if (!icon) return std::unexpected(icon.error());
  // C functions stop at a NUL, so a path such as "a", NUL, "b" would silently create and use "a".
  if (path.find('\0') != std::string::npos) {
    return std::unexpected("Dossier temporaire inutilisable : " + lossy_utf8(path) + " : " + std::string(nul_in_path_text));
  }
  std::error_code error;
  // The tray host runs in another folder: it needs the whole path.
  const fs::path folder = fs::absolute(path, error);
  // An existing folder is accepted; missing ones are created for this user only. The failure comes
  // through errno and joins the errors of fs::absolute.
  if (!error && g_mkdir_with_parents(folder.c_str(), 0700) != 0) error.assign(errno, std::generic_category());
  if (error) {
    return std::unexpected("Dossier temporaire inutilisable : " + lossy_utf8(path) + " : " + os_error_text(error.value()));
  }
  (*icon)->temp_dir = folder;
  // Without a picture there is nothing to write yet; set_image will use the folder later.
  if (!(*icon)->image) return {};
  // Writes the picture into the new folder and deletes the copy in the old one.
  if (auto written = write_image(**icon, folder); !written) return written;
  show_image(**icon);
  return {};
}

}  // namespace brindlex::host
