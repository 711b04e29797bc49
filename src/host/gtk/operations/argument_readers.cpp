/*
 * Turns encoded bytes, a file or a handle into a GdkPixbuf, or into an error text for the page. A
 * file is read whole and then takes the same path as bytes, while a handle is only looked up.
 */
#include "host/gtk/operations/argument_readers.hpp"

#include <climits>

#include "base/file_reader.hpp"

namespace brindlex::host {
namespace {

Argument<GObjectPtr<GdkPixbuf>> unreadable(const GError* error) {
  return std::unexpected("Image illisible : " + std::string(error != nullptr ? error->message : "format inconnu"));
}

}  // namespace

Argument<GObjectPtr<GdkPixbuf>> decode_image(std::span<const guchar> bytes) {
  const auto loader = adopt(gdk_pixbuf_loader_new());
  g_autoptr(GError) error = nullptr;
  // Closing ends the input, and a truncated image may only fail there. A failed write closes the
  // loader itself.
  if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader.get(), &error)) {
    return unreadable(error);
  }
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (image == nullptr) return unreadable(nullptr);
  // The loader owns its picture and goes on return, so the result needs its own reference.
  return retain(image);
}

Argument<GObjectPtr<GdkPixbuf>> load_image(const std::string& path) {
  const auto bytes = read_regular_file(path);
  if (!bytes) return std::unexpected("Image illisible : " + bytes.error());
  return decode_image({reinterpret_cast<const guchar*>(bytes->data()), bytes->size()});
}

Argument<GdkPixbuf*> image_handle(const OperationCall& call, std::string_view key) {
  const auto id = integer(call, key);
  if (!id) return std::unexpected(id.error());
  // The range is checked before narrowing: 4294967297 would otherwise become handle 1.
  GdkPixbuf* image = *id >= INT_MIN && *id <= INT_MAX ? call.host.images.find(static_cast<int>(*id)) : nullptr;
  if (image == nullptr) return std::unexpected("Ressource inconnue : " + std::to_string(*id));
  return image;
}

}  // namespace brindlex::host
