#pragma once
// Host → page events. Listeners are registered through the policy-checked
// `host:event|listen`, so only built-in pages can hold any; an event is
// delivered only while the window shows a built-in page.

#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/gtk/signal_connection.hpp"

namespace brindlex::host {

inline constexpr std::string_view drag_drop_event = "brindlex://drag-drop";

class EventHub {
 public:
  void attach(WebKitWebView* view);

  int listen(std::string event);
  void unlisten(int id);
  // Delivers to every listener of `event` in the window's page.
  void emit(std::string_view event, const nlohmann::json& payload);

 private:
  void forget_listeners() { m_listeners.clear(); }

  WebKitWebView* m_view = nullptr;
  SignalConnection m_page_changes;
  std::map<int, std::string> m_listeners;  // id → event name
  int m_next_id = 1;
};

}  // namespace brindlex::host
