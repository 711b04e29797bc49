#include "host/gtk/engine/page_replacement.hpp"

#include <nlohmann/json.hpp>

#include "bridge/origin.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/bridge/script_bridge.hpp"

namespace brindlex::host {
namespace {

bool is_program_page(const std::optional<Origin>& origin) { return origin && is_embedded_origin(*origin); }

}  // namespace

void replace_page(WebKitWebView* view, const std::string& url) {
  // No document of another origin may lead to the program's own pages,
  // not even on the program's behalf: the window loads them itself.
  if (is_program_page(parse_origin(url)) && !is_program_page(committed_top_origin(view))) {
    webkit_web_view_load_uri(view, url.c_str());
    return;
  }
  // Run in the bridge's own script world: page script cannot stand in the way.
  const std::string script = "location.replace(" + nlohmann::json(url).dump() + ")";
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), static_cast<gssize>(script.size()), bridge_world_name, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::string> target(static_cast<std::string*>(data));
        g_autoptr(GError) error = nullptr;
        const auto value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
        if (error != nullptr) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(source), target->c_str());
      },
      new std::string(url));
}

}  // namespace brindlex::host
