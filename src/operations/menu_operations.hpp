#pragma once
// The `host:menu|*` operations, read and applied to the model the same way
// by every host; what the host shows is behind MenuPlaces.

#include <span>
#include <string_view>

#include "operations/menu_places.hpp"
#include "operations/operation_arguments.hpp"
#include "bridge/responder.hpp"

namespace brindlex {

struct MenuCall : OperationArguments {
  MenuPlaces& places;
  Responder& responder;

  void answer(CommandResult result) { responder.answer(std::move(result)); }
};

struct MenuOperation {
  std::string_view name;
  void (*run)(MenuCall&);
};

std::span<const MenuOperation> menu_operation_table();
// Runs the operation `name`; false when it is not a menu operation, and
// the responder is left unanswered.
bool run_menu_operation(std::string_view name, const CallArguments& arguments, MenuPlaces& places,
                        Responder& responder);

}  // namespace brindlex
