// Menus for the page, run by the shared menu operations; this host shows
// them as GTK menus (see host/gtk/habits/menus/menu_host.hpp) and reads
// entry pictures from its image handles.
#include "operations/menu_operations.hpp"
#include "host/gtk/habits/menus/menu_host.hpp"
#include "host/gtk/operations/argument_readers.hpp"

#include <algorithm>
#include <vector>

namespace brindlex::host {
namespace {

std::shared_ptr<const menus::MenuIcon> menu_icon(GdkPixbuf* image) {
  // Scaled to the menu's size, keeping its proportions, as straight RGBA.
  const int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  // The longer side becomes menu_icon_size, so smaller pictures grow too. Were that size 16, a
  // 64×32 picture would get scale 0.25 and come out 16×8.
  const double scale = static_cast<double>(menu_icon_size) / std::max(width, height);
  // Adding 0.5 rounds to the nearest pixel. A very thin picture can round to 0, as the short side
  // of 1000×1 does at scale 0.016, and the floor of 1 keeps the size valid for the scaler.
  const int w = std::max(1, static_cast<int>(width * scale + 0.5)), h = std::max(1, static_cast<int>(height * scale + 0.5));
  const auto scaled = adopt(gdk_pixbuf_scale_simple(image, w, h, GDK_INTERP_BILINEAR));
  // Both branches yield an owning pointer to a picture with 4 bytes a pixel, which the row copy
  // below counts on.
  const auto rgba = gdk_pixbuf_get_has_alpha(scaled.get()) ? retain(scaled.get())
                                                            : adopt(gdk_pixbuf_add_alpha(scaled.get(), FALSE, 0, 0, 0));
  auto icon = std::make_shared<menus::MenuIcon>(menus::MenuIcon{w, h, {}});
  const int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
  icon->rgba.reserve(static_cast<std::size_t>(w * h * 4));
  // Copied row by row because stride may exceed w * 4: the padding is dropped and the icon's rows
  // lie end to end.
  for (int y = 0; y < h; ++y) {
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    icon->rgba.insert(icon->rgba.end(), row, row + w * 4);
  }
  return icon;
}

// Links the shared menu operations to this window's menus for one call. It holds the call by
// reference, so it must not outlive it.
class GtkMenuPlaces final : public MenuPlaces {
 public:
  explicit GtkMenuPlaces(OperationCall& call) : m_call(call) {}

  menus::MenuModel& model() override { return m_call.host.menus->model(); }
  void rebuild_all() override { m_call.host.menus->views().rebuild_all(); }
  void refresh_all(std::string_view item) override { m_call.host.menus->views().refresh_all(item); }
  menus::Result<void> set_window_menu(const std::optional<std::string>& menu) override {
    return m_call.host.menus->set_window_menu(menu);
  }
  void popup(const std::string& menu, std::optional<std::pair<double, double>> at, Responder responder) override {
    m_call.host.menus->popup(menu, at, std::move(responder));
  }
  Argument<std::shared_ptr<const menus::MenuIcon>> entry_icon(const OperationArguments&,
                                                              std::string_view key) override {
    // The key is looked up in m_call's arguments, not in the ones passed in.
    const auto image = image_handle(m_call, key);
    if (!image) return std::unexpected(image.error());
    return menu_icon(*image);
  }

 private:
  OperationCall& m_call;
};

void forward(OperationCall& call) {
  GtkMenuPlaces places(call);
  run_menu_operation(call.name, call.arguments, places, call.responder);
}

}  // namespace

std::span<const Operation> menu_operations() {
  // The shared table's names, each run through the shared operations.
  static const std::vector<Operation> operations = [] {
    // Built once, on first use; being static, the finished table keeps the returned span valid.
    std::vector<Operation> table;
    for (const MenuOperation& operation : menu_operation_table()) table.push_back({operation.name, forward});
    return table;
  }();
  return operations;
}

}  // namespace brindlex::host
