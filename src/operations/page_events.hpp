#pragma once
// Host → page events, the same on every host. Listeners are registered
// through the policy-checked `host:event|listen`, so only built-in pages
// can hold any; a new document starts without any; an event goes out only
// while it has a listener and the window shows one of the program's own
// pages, which the host checks as it delivers.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "operations/operation_arguments.hpp"
#include "bridge/responder.hpp"

namespace brindlex {

inline constexpr std::string_view drag_drop_event = "brindlex://drag-drop";

class PageEvents {
 public:
  // Hands {event, payload} to the page, if the window shows a built-in page.
  using Deliver = std::function<void(const nlohmann::json& message)>;

  explicit PageEvents(Deliver deliver) : m_deliver(std::move(deliver)) {}

  int listen(std::string event);
  void unlisten(int id);
  // The window's document has changed: the old page's listeners are gone.
  void forget_listeners() { m_listeners.clear(); }
  // Delivers to the page when something there listens for `event`.
  void emit(std::string_view event, const nlohmann::json& payload);

 private:
  Deliver m_deliver;
  std::map<int, std::string> m_listeners;  // id → event name
  int m_next_id = 1;
};

struct EventOperation {
  std::string_view name;
};
std::span<const EventOperation> event_operation_table();

// Runs the `host:event|*` operation `name`; false when it is none, and the
// responder is left unanswered. The only window is `main`, so emitting to
// it and emitting to everyone reach the same listeners.
bool run_event_operation(std::string_view name, const CallArguments& arguments, PageEvents& events,
                         Responder& responder);

}  // namespace brindlex
