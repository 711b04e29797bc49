#pragma once
// Image readers of this host: images given as bytes, as a file or as an
// image handle. The other readers are every host's (operations/operation_readers).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "operations/operation_readers.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {

// Encoded image bytes (PNG, JPEG, ...) decoded, or "Image illisible : ...".
// Neither touches the window: both may run on a worker thread.
Argument<GObjectPtr<GdkPixbuf>> decode_image(std::span<const guchar> bytes);
// The regular file at `path` read as the file commands read, then decoded:
// a pipe or a device is refused at once, never waited for.
Argument<GObjectPtr<GdkPixbuf>> load_image(const std::string& path);
// An image handle of the image facility, or "Ressource inconnue : <n>".
Argument<GdkPixbuf*> image_handle(const OperationCall& call, std::string_view key);

}  // namespace brindlex::host
