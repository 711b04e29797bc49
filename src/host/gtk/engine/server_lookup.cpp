/*
 * Picks the host name out of an address and passes it to WebKit's DNS prefetch, quietly doing
 * nothing when the address does not parse or has no name to resolve.
 */
#include "host/gtk/engine/server_lookup.hpp"

#include <string>

namespace brindlex::host {

void look_up_server_name(WebKitWebContext* context, std::string_view address) {
  const std::string text(address);
  g_autoptr(GUri) uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return;
  // Both strings belong to `uri` and are valid only until it is freed on return.
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme == nullptr || host == nullptr || *host == '\0' || g_hostname_is_ip_address(host)) return;
  if (g_ascii_strcasecmp(scheme, "https") != 0 && g_ascii_strcasecmp(scheme, "http") != 0) return;
  webkit_web_context_prefetch_dns(context, host);
}

}  // namespace brindlex::host
