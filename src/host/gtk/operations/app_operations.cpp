// Application information and application-event listeners.
#include <limits>
#include <string>

#include "base/identity.hpp"
#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

// Asks the library loaded at run time, not the headers the program was built with, so the answer
// follows an update of the system's WebKitGTK.
std::string host_version() {
  return "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
         "." + std::to_string(webkit_get_micro_version());
}

// Application events share the event hub under their own names.
void register_listener(OperationCall& call) {
  // A page that asks for "resumed" listens to "app:resumed" in the hub.
  const auto event = call.string("event");
  if (!check(call, event)) return;
  call.answer(call.host.events.listen("app:" + *event));
}

// Takes an id from 0 up to the largest int; others are refused before the hub is touched. The
// result of unlisten is not looked at, so the page gets null either way.
void remove_listener(OperationCall& call) {
  const auto id = call.integer("id", 0, std::numeric_limits<int>::max());
  if (!check(call, id)) return;
  call.host.events.unlisten(*id);
  call.answer(nullptr);
}

constexpr Operation operations[] = {
    {"host:app|name", [](OperationCall& call) { call.answer(std::string(product_name)); }},
    {"host:app|version", [](OperationCall& call) { call.answer(std::string(product_version)); }},
    {"host:app|identifier", [](OperationCall& call) { call.answer(std::string(app_identifier)); }},
    {"host:app|host_version", [](OperationCall& call) { call.answer(host_version()); }},
    {"host:app|package_type", [](OperationCall& call) { call.answer("deb"); }},
    {"host:app|supports_multiple_windows", [](OperationCall& call) { call.answer(false); }},
    {"host:app|register_listener", register_listener},
    {"host:app|remove_listener", remove_listener},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const Operation> app_operations() { return operations; }

}  // namespace brindlex::host
