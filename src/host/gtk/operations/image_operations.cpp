// Images held for the page under resource ids, and closing those ids.
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/gtk/operations/argument_readers.hpp"

namespace brindlex::host {
namespace {

constexpr int max_image_side = 16384;

void answer_image(OperationCall& call, GdkPixbuf* image, const GError* error) {
  if (image == nullptr) {
    return call.answer(command_failure("Image illisible : " + std::string(error ? error->message : "format inconnu")));
  }
  call.answer(call.host.images.add(adopt(image)));
}

void from_bytes(OperationCall& call) {
  const auto bytes = byte_array(call, "bytes");
  if (!check(call, bytes)) return;
  auto image = decode_image(*bytes);
  if (!check(call, image)) return;
  call.answer(call.host.images.add(std::move(*image)));
}

using LoadedImage = Argument<GObjectPtr<GdkPixbuf>>;

struct PendingLoad {
  Responder responder;
  // Answered from the main loop, which has stopped before the table goes.
  ImageTable& images;
};

void load_on_worker(GTask* task, gpointer, gpointer path, GCancellable*) {
  auto* loaded = new LoadedImage(load_image(*static_cast<const std::string*>(path)));
  g_task_return_pointer(task, loaded, +[](gpointer image) { delete static_cast<LoadedImage*>(image); });
}

void answer_loaded(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingLoad> pending(static_cast<PendingLoad*>(data));
  const std::unique_ptr<LoadedImage> loaded(
      static_cast<LoadedImage*>(g_task_propagate_pointer(G_TASK(result), nullptr)));
  if (!*loaded) return pending->responder.answer(command_failure(loaded->error()));
  pending->responder.answer(pending->images.add(std::move(**loaded)));
}

// Read and decoded on a worker thread, so that a slow disk keeps the
// window waiting for nothing; answered back on the window's thread, which
// alone touches the image table.
void from_path(OperationCall& call) {
  const auto path = call.string("path");
  if (!check(call, path)) return;
  const auto task =
      adopt(g_task_new(nullptr, nullptr, answer_loaded, new PendingLoad{std::move(call.responder), call.host.images}));
  g_task_set_task_data(task.get(), new std::string(*path),
                       +[](gpointer owned) { delete static_cast<std::string*>(owned); });
  g_task_run_in_thread(task.get(), load_on_worker);
}

void from_rgba(OperationCall& call) {
  const auto rgba = byte_array(call, "rgba");
  if (!check(call, rgba)) return;
  // Up to 16384 pixels a side: rows of 4-byte pixels stay far inside int.
  const auto width = call.integer("width", 1, max_image_side);
  if (!check(call, width)) return;
  const auto height = call.integer("height", 1, max_image_side);
  if (!check(call, height)) return;
  const auto w = static_cast<std::size_t>(*width), h = static_cast<std::size_t>(*height);
  if (w == 0 || h == 0 || rgba->size() != w * h * 4) {
    return call.answer(command_failure("Image invalide : " + std::to_string(rgba->size()) +
                                       " octets pour " + std::to_string(w) + "×" + std::to_string(h) + " pixels"));
  }
  g_autoptr(GBytes) pixels = g_bytes_new(rgba->data(), rgba->size());
  GdkPixbuf* image = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(w),
                                               static_cast<int>(h), static_cast<int>(w * 4));
  answer_image(call, image, nullptr);
}

GdkPixbuf* find_image(OperationCall& call) {
  const auto id = call.integer("rid", 0, std::numeric_limits<int>::max());
  if (!check(call, id)) return nullptr;
  GdkPixbuf* image = call.host.images.find(*id);
  if (image == nullptr) call.answer(command_failure("Ressource inconnue : " + std::to_string(*id)));
  return image;
}

void rgba(OperationCall& call) {
  GdkPixbuf* image = find_image(call);
  if (image == nullptr) return;
  // Always answer straight RGBA rows, whatever the stored layout.
  const auto converted = gdk_pixbuf_get_has_alpha(image) ? retain(image) : adopt(gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0));
  const auto row = static_cast<std::size_t>(gdk_pixbuf_get_width(converted.get())) * 4;
  const auto rows = static_cast<std::size_t>(gdk_pixbuf_get_height(converted.get()));
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(converted.get()));
  const guchar* pixels = gdk_pixbuf_read_pixels(converted.get());
  // Held as bytes, not as a JSON number each: the JSON writer turns them
  // into the page's array of numbers in one pass.
  nlohmann::json::binary_t::container_type bytes(row * rows);
  for (std::size_t y = 0; y < rows; ++y) std::memcpy(bytes.data() + y * row, pixels + y * stride, row);
  call.answer(nlohmann::json::binary(std::move(bytes)));
}

void size(OperationCall& call) {
  GdkPixbuf* image = find_image(call);
  if (image == nullptr) return;
  call.answer(nlohmann::json{{"width", gdk_pixbuf_get_width(image)}, {"height", gdk_pixbuf_get_height(image)}});
}

void close(OperationCall& call) {
  const auto id = call.integer("rid", 0, std::numeric_limits<int>::max());
  if (!check(call, id)) return;
  call.host.images.close(*id);
  call.answer(nullptr);
}

constexpr Operation operations[] = {
    {"host:image|from_bytes", from_bytes}, {"host:image|from_path", from_path}, {"host:image|from_rgba", from_rgba},
    {"host:image|rgba", rgba},             {"host:image|size", size},           {"host:resources|close", close},
};

}  // namespace

std::span<const Operation> image_operations() { return operations; }

}  // namespace brindlex::host
