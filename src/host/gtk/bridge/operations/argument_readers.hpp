#pragma once
// Argument readers beyond OperationCall's own: whole numbers checked
// before any conversion, required booleans, strings that may be null, and
// images given as bytes or as an image handle.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/bridge/operations/operation_call.hpp"

namespace brindlex::host {

// A whole number no larger in size than 2^53, the range in which a page's
// numbers are exact; anything else answers "expected an integer".
Argument<long long> integer(const OperationCall& call, std::string_view key);
Argument<bool> boolean(const OperationCall& call, std::string_view key);
// Required, but null is an answer ("none").
Argument<std::optional<std::string>> nullable_string(const OperationCall& call, std::string_view key);

// An array of numbers from 0 to 255.
Argument<std::vector<guchar>> byte_array(const OperationCall& call, std::string_view key);
// Encoded image bytes (PNG, JPEG, ...) decoded, or "Image illisible : ...".
// Neither touches the window: both may run on a worker thread.
Argument<GObjectPtr<GdkPixbuf>> decode_image(std::span<const guchar> bytes);
// The regular file at `path` read as the file commands read, then decoded:
// a pipe or a device is refused at once, never waited for.
Argument<GObjectPtr<GdkPixbuf>> load_image(const std::string& path);
// An image handle of the image facility, or "Ressource inconnue : <n>".
Argument<GdkPixbuf*> image_handle(const OperationCall& call, std::string_view key);

}  // namespace brindlex::host
