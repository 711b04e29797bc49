#include "host/permission_requests.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "app/access_policy.hpp"
#include "app/permission_policy.hpp"
#include "host/host_scripts.hpp"
#include "host/watch_script.hpp"

namespace brindlex::host {
namespace {

// Registered only in a world of its own, out of the page's reach.
constexpr const char* input_world = "brindlex-input";
constexpr const char* input_handler = "brindlexInput";

struct ViewPermissions {
  const std::optional<Origin>& trusted_server;
  // The frame the user's latest click or key went to, since the last
  // navigation: the one asking, when a request follows such input.
  std::optional<std::string> input_origin;
  bool input_in_top_frame = true;
};

Permission kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard_read;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
  // Any kind not singled out above, such as geolocation, reaches the policy as `other`.
  return Permission::other;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto& permissions = *static_cast<ViewPermissions*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string top_address = uri != nullptr ? uri : "";
  // A frame is judged as the bridge judges its calls: by its own origin,
  // and trusted no more than the page that holds it.
  const PageClass page =
      permissions.input_origin
          ? classify_caller(*permissions.input_origin, permissions.input_in_top_frame, top_address,
                            permissions.trusted_server)
          : classify_page(top_address, permissions.trusted_server);
  if (is_permission_granted(kind_of(request), page)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void on_input(std::string_view message, gpointer data) {
  auto& permissions = *static_cast<ViewPermissions*>(data);
  const auto frame = nlohmann::json::parse(message, nullptr, false);
  if (!frame.is_array() || frame.size() != 2 || !frame[0].is_string() || !frame[1].is_boolean()) return;
  permissions.input_origin = frame[0].get<std::string>();
  permissions.input_in_top_frame = frame[1].get<bool>();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<ViewPermissions*>(data)->input_origin.reset();
}

}  // namespace

void answer_permission_requests(WebKitWebView* view, const std::optional<Origin>& trusted_server) {
  auto* permissions = new ViewPermissions{trusted_server, std::nullopt, true};
  g_signal_connect_data(view, "permission-request", G_CALLBACK(on_permission_request), permissions,
                        [](gpointer data, GClosure*) { delete static_cast<ViewPermissions*>(data); }, GConnectFlags{});
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), permissions);

  add_watch_script(view, embedded::input_frame_js, input_world, input_handler, on_input, permissions);
}

}  // namespace brindlex::host
