#include "host/webview2/engine/embedded_response.hpp"

#include "bridge/origin.hpp"

namespace brindlex::windows {
namespace {

// The path of an absolute address: after the authority, before any query
// or fragment; "" when there is none.
std::string_view request_path(std::string_view uri) {
  const std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const std::size_t path_start = uri.find_first_of("/?#", scheme_end + 3);
  if (path_start == std::string_view::npos) return {};
  const std::string_view rest = uri.substr(path_start);
  return rest.substr(0, rest.find_first_of("?#"));
}

// The built-in pages are text written in UTF-8; the engine is told so
// rather than left to guess.
std::string content_type_of(std::string_view mime) {
  std::string type(mime);
  const bool text = mime.starts_with("text/") || mime == "application/javascript" || mime == "application/json" ||
                    mime == "image/svg+xml";
  if (text) type += "; charset=utf-8";
  return type;
}

}  // namespace

std::optional<EmbeddedResponse> embedded_response_for(std::span<const EmbeddedFile> pages, std::string_view uri,
                                                      const PageFilter& filter) {
  const std::optional<Origin> origin = parse_origin(uri);
  if (!origin || !is_embedded_origin(*origin)) return std::nullopt;
  const EmbeddedFile* file = lookup_page(pages, request_path(uri));
  if (file == nullptr) return std::nullopt;

  EmbeddedResponse response;
  response.content_type = content_type_of(file->mime);
  response.body = expand(*file);
  if (filter) filter(uri, response.body);
  return response;
}

}  // namespace brindlex::windows
