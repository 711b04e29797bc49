#include "host/gtk/bridge/event_hub.hpp"


#include "bridge/origin.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/bridge/script_bridge.hpp"

namespace brindlex::host {

EventHub::EventHub() : m_events([this](const nlohmann::json& message) { deliver(message); }) {}

void EventHub::attach(WebKitWebView* view) {
  m_view = view;
  // A new document starts without listeners; the old page's are gone.
  m_page_changes = SignalConnection(view, g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer hub) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<EventHub*>(hub)->m_events.forget_listeners();
                   }),
                   this));
}

void EventHub::deliver(const nlohmann::json& message) {
  if (m_view == nullptr) return;
  // Events are for the program's own pages only, judged by the document
  // the window holds, not the one it may be loading.
  const auto origin = committed_top_origin(m_view);
  if (!origin || !is_embedded_origin(*origin)) return;
  constexpr auto replace = nlohmann::json::error_handler_t::replace;
  // Checked again in the document itself: the web process may hold
  // another one by the time the script runs.
  const std::string script = "if (self.origin === " + nlohmann::json(serialized_origin(*origin)).dump() +
                             ") window.__brindlexDeliverEvent(" + message.dump(-1, ' ', false, replace) + ")";
  webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), bridge_world_name,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace brindlex::host
