#include "host/gtk_host_operations.hpp"

#include <string>

namespace brindlex::host {

void GtkHostOperations::run(std::string_view name, const CallArguments&, PageClass, Responder responder) {
  responder.answer(command_failure("Opération non disponible : " + std::string(name)));
}

}  // namespace brindlex::host
