/*
 * Runs calls by looking their name up across nine facility tables. The constructor first hooks the
 * menus and trays into the services; run then wraps each call with those services and hands it to
 * the matching operation. The name listing walks the same tables, so it cannot drift from what run
 * can find.
 */
#include "host/gtk/operations/gtk_host_operations.hpp"

#include <array>
#include <string>
#include <vector>

namespace brindlex::host {
namespace {

auto facilities() {
  return std::array{app_operations(),    event_operations(),  image_operations(),
                    path_operations(),   window_operations(), dialog_operations(),
                    opener_operations(), menu_operations(),   tray_operations()};
}

const Operation* find_operation(std::string_view name) {
  for (const auto facility : facilities()) {
    for (const Operation& operation : facility) {
      // Points into the facility's own table, which must outlive the call; the array of spans is
      // gone on return.
      if (operation.name == name) return &operation;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<std::string_view> host_operation_names() {
  std::vector<std::string_view> names;
  for (const auto facility : facilities()) {
    for (const Operation& operation : facility) names.push_back(operation.name);
  }
  return names;
}

GtkHostOperations::GtkHostOperations(HostServices services)
    : m_services(services), m_menus(services.window, services.web_view, services.events), m_trays(m_menus, services.window) {
  m_services.menus = &m_menus;
  m_services.trays = &m_trays;
}

void GtkHostOperations::run(std::string_view name, const CallArguments& arguments, PageClass caller,
                            Responder responder) {
  const Operation* operation = find_operation(name);
  // The policy lets through only granted names, and every one is here.
  if (operation == nullptr) return responder.answer(command_failure("Opération non disponible : " + std::string(name)));
  // Lives only until run returns, so an operation that answers later must move the responder out.
  OperationCall call{{name, arguments}, caller, m_services, std::move(responder)};
  operation->run(call);
}

}  // namespace brindlex::host
