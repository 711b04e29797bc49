#include "host/gtk/bridge/event_hub.hpp"

#include <algorithm>

#include "bridge/origin.hpp"
#include "host/gtk/engine/committed_document.hpp"
#include "host/gtk/bridge/script_bridge.hpp"

namespace brindlex::host {

void EventHub::attach(WebKitWebView* view) {
  m_view = view;
  // A new document starts without listeners; the old page's are gone.
  m_page_changes = SignalConnection(view, g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer hub) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<EventHub*>(hub)->forget_listeners();
                   }),
                   this));
}

int EventHub::listen(std::string event) {
  const int id = m_next_id++;
  m_listeners.emplace(id, std::move(event));
  return id;
}

void EventHub::unlisten(int id) { m_listeners.erase(id); }

void EventHub::emit(std::string_view event, const nlohmann::json& payload) {
  if (m_view == nullptr) return;
  const bool listened = std::ranges::any_of(m_listeners, [&](const auto& entry) { return entry.second == event; });
  // Events are for the program's own pages only, judged by the document
  // the window holds, not the one it may be loading.
  const auto origin = committed_top_origin(m_view);
  if (!listened || !origin || !is_embedded_origin(*origin)) return;

  constexpr auto replace = nlohmann::json::error_handler_t::replace;
  const nlohmann::json message{{"event", event}, {"payload", payload}};
  const std::string script = "window.__brindlexDeliverEvent(" + message.dump(-1, ' ', false, replace) + ")";
  webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), bridge_world_name,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace brindlex::host
