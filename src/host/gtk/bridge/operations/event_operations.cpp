// Events between the page and the host: the only window is `main`, so
// emitting to it and emitting to everyone reach the same listeners.
#include <limits>

#include "host/gtk/bridge/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

void emit(OperationCall& call) {
  const auto event = call.string("event");
  if (!check(call, event)) return;
  const auto payload = call.optional_value("payload");
  if (!check(call, payload)) return;
  call.host.events.emit(*event, *payload != nullptr ? **payload : nlohmann::json());
  call.answer(nullptr);
}

void emit_to(OperationCall& call) {
  const auto target = call.string("target");
  if (!check(call, target)) return;
  if (*target != main_window_label) return call.answer(nullptr);  // no such window: nobody listens
  emit(call);
}

void listen(OperationCall& call) {
  const auto event = call.string("event");
  if (!check(call, event)) return;
  call.answer(call.host.events.listen(*event));
}

void unlisten(OperationCall& call) {
  const auto id = call.integer("id", 0, std::numeric_limits<int>::max());
  if (!check(call, id)) return;
  call.host.events.unlisten(*id);
  call.answer(nullptr);
}

constexpr Operation operations[] = {
    {"host:event|emit", emit},
    {"host:event|emit_to", emit_to},
    {"host:event|listen", listen},
    {"host:event|unlisten", unlisten},
};

}  // namespace

std::span<const Operation> event_operations() { return operations; }

}  // namespace brindlex::host
