#pragma once
// The fixed table of native commands behind the script bridge.

#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "commands/arguments.hpp"
#include "commands/responder.hpp"
#include "desktop/file_dialog.hpp"

namespace brindlex {

// One page call as the host hands it over.
struct Invocation {
  std::string name;
  CallArguments arguments;
  Responder responder;
};

// What the host supplies to commands itself; the page never sends these.
struct CommandContext {
  AppState& state;
  FileDialogs& dialogs;
};

// Runs the named command and answers through the invocation's responder,
// exactly once. Returns false, leaving the invocation untouched, when the
// name is in no table: the caller then answers with not_found_text().
// Seven commands answer before returning; the pickers answer when their
// dialog closes.
bool handle_command(Invocation&& invocation, CommandContext& context);

bool is_command_name(std::string_view name);

std::string not_found_text(std::string_view name);

}  // namespace brindlex
