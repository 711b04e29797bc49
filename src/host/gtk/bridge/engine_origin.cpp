#include "host/gtk/bridge/engine_origin.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace brindlex::host {
namespace {

struct SecurityOriginUnref {
  void operator()(WebKitSecurityOrigin* origin) const noexcept { webkit_security_origin_unref(origin); }
};

}  // namespace

std::optional<Origin> engine_origin_of(std::string_view address) {
  const std::string text(address);
  const std::unique_ptr<WebKitSecurityOrigin, SecurityOriginUnref> origin(
      webkit_security_origin_new_for_uri(text.c_str()));
  if (!origin) return std::nullopt;
  const char* scheme = webkit_security_origin_get_protocol(origin.get());
  const char* host = webkit_security_origin_get_host(origin.get());
  if (scheme == nullptr || host == nullptr || *host == '\0') return std::nullopt;
  // The engine serialises an origin as scheme://host[:port]; reading that
  // text back gives the same structure the frames' origins are read into.
  const guint16 port = webkit_security_origin_get_port(origin.get());
  std::string serialised = std::string(scheme) + "://" + host;
  if (port != 0) serialised += ":" + std::to_string(port);
  auto parsed = parse_origin(serialised);
  if (parsed && parsed->port == -1 && port == 0) parsed->port = default_port(parsed->scheme);
  return parsed;
}

}  // namespace brindlex::host
