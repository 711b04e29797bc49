// Events between the page and the host, as every host runs them.

#include <vector>

#include "operations/page_events.hpp"
#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

void forward(OperationCall& call) {
  run_event_operation(call.name, call.arguments, call.host.events.page_events(), call.responder);
}

}  // namespace

std::span<const Operation> event_operations() {
  // The shared table's names, each run through the shared operations.
  static const std::vector<Operation> operations = [] {
    std::vector<Operation> table;
    for (const EventOperation& operation : event_operation_table()) table.push_back({operation.name, forward});
    return table;
  }();
  return operations;
}

}  // namespace brindlex::host
