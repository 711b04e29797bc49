#include "host/permission_requests.hpp"

#include <string>

#include "app/access_policy.hpp"
#include "app/permission_policy.hpp"

namespace brindlex::host {
namespace {

Permission kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard_read;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
  return Permission::other;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto& trusted_server = *static_cast<const std::optional<Origin>*>(data);
  // The engine does not say which frame asks: the page is judged by its
  // top document, like the frames it holds.
  const char* uri = webkit_web_view_get_uri(view);
  const PageClass page = classify_page(uri != nullptr ? uri : "", trusted_server);
  if (is_permission_granted(kind_of(request), page)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace

void answer_permission_requests(WebKitWebView* view, const std::optional<Origin>& trusted_server) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request),
                   const_cast<std::optional<Origin>*>(&trusted_server));
}

}  // namespace brindlex::host
