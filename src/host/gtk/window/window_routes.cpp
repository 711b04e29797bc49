/*
 * Gives each popup a random mark and uses it twice: in a script run in the popup at every
 * committed load, and as the key under which the popup's pipeline joins the routes. A call that
 * arrives later is passed on unchanged to those routes.
 */
#include "host/gtk/window/window_routes.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"
#include "host/gtk/bridge/script_bridge.hpp"

namespace brindlex::host {
namespace {

std::string new_mark() {
  std::array<std::byte, 16> bytes{};
  fill_random_bytes(bytes);
  return hex_text(bytes);
}

// The script that tells a document its window's mark, in the bridge's world.
struct MarkTelling {
  std::string script;
};

void tell_mark(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // At this point the new document has replaced the old one; a script run earlier would reach the
  // page being left.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const std::string& script = static_cast<MarkTelling*>(data)->script;
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), bridge_world_name,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void WindowRoutes::add_popup(WebKitWebView* view, std::weak_ptr<CallPipeline> pipeline) {
  std::string mark = new_mark();
  // The mark is hexadecimal: safe as it stands inside a script's string.
  auto* telling = new MarkTelling{"window.__brindlexWindowMark && window.__brindlexWindowMark(\"" + mark + "\");"};
  // The closure owns the telling and frees it with the handler, so it is still there for the
  // popup's later loads.
  g_signal_connect_data(view, "load-changed", G_CALLBACK(tell_mark), telling,
                        [](gpointer data, GClosure*) { delete static_cast<MarkTelling*>(data); }, GConnectFlags{});
  m_routes.add(std::move(mark), std::move(pipeline));
}

void WindowRoutes::handle(std::string_view message, ReplySink reply) {
  m_routes.handle(message, std::move(reply));
}

}  // namespace brindlex::host
