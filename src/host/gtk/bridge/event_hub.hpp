#pragma once
// Host → page events in the GTK window: the shared listener book
// (operations/page_events.hpp), delivered into the bridge's script world while
// the window shows one of the program's own pages.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "operations/page_events.hpp"
#include "host/gtk/signal_connection.hpp"

namespace brindlex::host {

class EventHub {
 public:
  EventHub();
  void attach(WebKitWebView* view);
  int listen(std::string event) { return m_events.listen(std::move(event)); }
  void unlisten(int id) { m_events.unlisten(id); }
  // Delivers to every listener of `event` in the window's page.
  void emit(std::string_view event, const nlohmann::json& payload) { m_events.emit(event, payload); }
  PageEvents& page_events() { return m_events; }

 private:
  void deliver(const nlohmann::json& message);

  WebKitWebView* m_view = nullptr;
  SignalConnection m_page_changes;
  PageEvents m_events;
};

}  // namespace brindlex::host
