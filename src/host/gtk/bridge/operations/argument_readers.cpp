/*
 * Reads the arguments of a host operation as checked C++ values, and decodes images for it. Each
 * reader of a key goes through one lookup that tells a missing key from a null one, tests the JSON
 * type before converting, and returns either the value or the text of the failure. None of them
 * answers the call: the operation hands the result to check, which does. The image functions
 * return the same result type, so their failures travel the same way.
 */
#include "host/gtk/bridge/operations/argument_readers.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/file_reader.hpp"

namespace brindlex::host {
namespace {

constexpr double largest_exact = 9007199254740992.0;  // 2^53

// Success never holds a null pointer: an absent key becomes an error here, while an explicit null
// comes back as a pointer to a JSON null, which nullable_string relies on.
Argument<const nlohmann::json*> required(const OperationCall& call, std::string_view key) {
  const auto member = find_argument(call.arguments, call.name, key);
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::unexpected(missing_key_text(call.name, key));
  return *member;
}

Argument<GObjectPtr<GdkPixbuf>> unreadable(const GError* error) {
  return std::unexpected("Image illisible : " + std::string(error != nullptr ? error->message : "format inconnu"));
}

}  // namespace

Argument<long long> integer(const OperationCall& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  const auto& value = **member;
  if (value.is_number_integer()) {
    const auto number = value.get<long long>();
    if (number >= -static_cast<long long>(largest_exact) && number <= static_cast<long long>(largest_exact)) {
      return number;
    }
  } else if (value.is_number_unsigned()) {
    if (value.get<unsigned long long>() <= static_cast<unsigned long long>(largest_exact)) {
      return static_cast<long long>(value.get<unsigned long long>());
    }
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // 3.0 is taken as 3, while 3.5 fails the trunc test and NaN or infinity the first one. The
    // range is tested before the cast, which is undefined for a double that long long cannot hold.
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= largest_exact) {
      return static_cast<long long>(number);
    }
  }
  return std::unexpected(type_mismatch_text(call.name, key, value, "an integer"));
}

Argument<bool> boolean(const OperationCall& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  if (!(*member)->is_boolean()) return std::unexpected(type_mismatch_text(call.name, key, **member, "a boolean"));
  return (*member)->get<bool>();
}

Argument<std::optional<std::string>> nullable_string(const OperationCall& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  // A success that holds an empty optional, not an error.
  if ((*member)->is_null()) return std::nullopt;
  if (!(*member)->is_string()) {
    return std::unexpected(type_mismatch_text(call.name, key, **member, "a string or null"));
  }
  return (*member)->get<std::string>();
}

Argument<std::vector<guchar>> byte_array(const OperationCall& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  const auto& value = **member;
  // An empty array passes and gives an empty vector. One item such as 256, -1 or 1.0 refuses the
  // whole array.
  const bool bytes = value.is_array() && std::ranges::all_of(value, [](const nlohmann::json& item) {
    return item.is_number_unsigned() && item.get<unsigned long long>() <= 255;
  });
  if (!bytes) return std::unexpected(type_mismatch_text(call.name, key, value, "an array of bytes"));
  std::vector<guchar> out;
  out.reserve(value.size());
  for (const auto& item : value) out.push_back(static_cast<guchar>(item.get<unsigned>()));
  return out;
}

Argument<GObjectPtr<GdkPixbuf>> decode_image(std::span<const guchar> bytes) {
  const auto loader = adopt(gdk_pixbuf_loader_new());
  g_autoptr(GError) error = nullptr;
  // Closing tells the loader that no more bytes follow, so some errors show only then; the pixbuf
  // is asked for after it.
  if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader.get(), &error)) {
    return unreadable(error);
  }
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (image == nullptr) return unreadable(nullptr);
  // The loader owns the pixbuf and goes when this function returns, so the caller needs a
  // reference of its own.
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
  // The range is tested before narrowing: 4294967297 cast to a 32-bit int would become 1 and name
  // another image.
  GdkPixbuf* image = *id >= INT_MIN && *id <= INT_MAX ? call.host.images.find(static_cast<int>(*id)) : nullptr;
  if (image == nullptr) return std::unexpected("Ressource inconnue : " + std::to_string(*id));
  return image;
}

}  // namespace brindlex::host
