/*
 * Answers each request inside the signal handler: its type is mapped to a policy kind, judged with
 * the class of the asking document, and allowed or denied.
 */
#include "host/gtk/habits/permission_requests.hpp"

#include "shell/permission_policy.hpp"
#include "host/gtk/bridge/input_frames.hpp"

namespace brindlex::host {
namespace {

Permission kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard_read;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
  // Unlisted types still go to the policy, as other.
  return Permission::other;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (is_permission_granted(kind_of(request), asking_document_class(view))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  // TRUE ends the signal, since the request is already answered.
  return TRUE;
}

}  // namespace

void answer_permission_requests(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace brindlex::host
