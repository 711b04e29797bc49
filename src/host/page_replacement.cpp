/*
 * Sends a view to another address with `location.replace`, so that the page left behind keeps no
 * entry in the history. If the script fails, its callback loads the address as an ordinary
 * navigation.
 */
#include "host/page_replacement.hpp"

#include <nlohmann/json.hpp>

#include "host/gobject_ptr.hpp"
#include "host/script_bridge.hpp"

namespace brindlex::host {

void replace_page(WebKitWebView* view, const std::string& url) {
  // Run in the bridge's own script world: page script cannot stand in the way.
  const std::string script = "location.replace(" + nlohmann::json(url).dump() + ")";
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), static_cast<gssize>(script.size()), bridge_world_name, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // The callback's own copy of the address, as the caller's string may be gone by then.
        const std::unique_ptr<std::string> target(static_cast<std::string*>(data));
        g_autoptr(GError) error = nullptr;
        const auto value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
        if (error != nullptr) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(source), target->c_str());
      },
      new std::string(url));
}

}  // namespace brindlex::host
