#include "operations/page_events.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "bridge/access_policy.hpp"

namespace brindlex {
namespace {

constexpr std::array<EventOperation, 4> operations{{
    {"host:event|emit"},
    {"host:event|emit_to"},
    {"host:event|listen"},
    {"host:event|unlisten"},
}};

void emit(const OperationArguments& call, PageEvents& events, Responder& responder) {
  const auto event = call.string("event");
  if (!check(responder, event)) return;
  const auto payload = call.optional_value("payload");
  if (!check(responder, payload)) return;
  events.emit(*event, *payload != nullptr ? **payload : nlohmann::json());
  responder.answer(nullptr);
}

}  // namespace

int PageEvents::listen(std::string event) {
  const int id = m_next_id++;
  m_listeners.emplace(id, std::move(event));
  return id;
}

void PageEvents::unlisten(int id) { m_listeners.erase(id); }

void PageEvents::emit(std::string_view event, const nlohmann::json& payload) {
  const bool listened = std::ranges::any_of(m_listeners, [&](const auto& entry) { return entry.second == event; });
  if (listened && m_deliver) m_deliver(nlohmann::json{{"event", event}, {"payload", payload}});
}

std::span<const EventOperation> event_operation_table() { return operations; }

bool run_event_operation(std::string_view name, const CallArguments& arguments, PageEvents& events,
                         Responder& responder) {
  const OperationArguments call{name, arguments};
  if (name == "host:event|emit") {
    emit(call, events, responder);
  } else if (name == "host:event|emit_to") {
    const auto target = call.string("target");
    if (!check(responder, target)) return true;
    // No such window: nobody listens.
    if (*target != main_window_label) {
      responder.answer(nullptr);
    } else {
      emit(call, events, responder);
    }
  } else if (name == "host:event|listen") {
    const auto event = call.string("event");
    if (check(responder, event)) responder.answer(events.listen(*event));
  } else if (name == "host:event|unlisten") {
    const auto id = call.integer("id", 0, std::numeric_limits<int>::max());
    if (!check(responder, id)) return true;
    events.unlisten(*id);
    responder.answer(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace brindlex
