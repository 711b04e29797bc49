/*
 * Finds an operation by its full name in the facilities' tables and runs it, or answers with a
 * failure text when none has it. The list of names is drawn from the same tables, so an operation
 * added to one of them is both listed and runnable.
 */
#include "host/gtk_host_operations.hpp"

#include <array>
#include <string>

namespace brindlex::host {
namespace {

auto facilities() {
  return std::array{app_operations(), event_operations(), image_operations(), path_operations(),
                    window_operations(), dialog_operations(), opener_operations()};
}

// Null for an unknown name; were a name in two tables, the earlier facility would win.
const Operation* find_operation(std::string_view name) {
  for (const auto facility : facilities()) {
    for (const Operation& operation : facility) {
      if (operation.name == name) return &operation;
    }
  }
  return nullptr;
}

// Granted facilities this build does not offer yet answer plainly
// instead of pretending to work.
std::string unavailable_text(std::string_view name) {
  if (name.starts_with("host:menu|")) return "Les menus ne sont pas disponibles : " + std::string(name);
  if (name.starts_with("host:tray|")) return "Les icônes de zone de notification ne sont pas disponibles : " + std::string(name);
  return "Opération non disponible : " + std::string(name);
}

}  // namespace

std::vector<std::string_view> host_operation_names() {
  std::vector<std::string_view> names;
  for (const auto facility : facilities()) {
    for (const Operation& operation : facility) names.push_back(operation.name);
  }
  return names;
}

void GtkHostOperations::run(std::string_view name, const CallArguments& arguments, PageClass caller,
                            Responder responder) {
  const Operation* operation = find_operation(name);
  if (operation == nullptr) return responder.answer(command_failure(unavailable_text(name)));
  // The responder moves into `call`, a local: an operation that answers later must move it out
  // before returning.
  OperationCall call{name, arguments, caller, m_services, std::move(responder)};
  operation->run(call);
}

}  // namespace brindlex::host
