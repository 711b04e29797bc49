#pragma once
// The fixed table of native commands behind the script bridge.

#include <memory>
#include <string>
#include <string_view>

#include "base/arguments.hpp"
#include "base/scratch_journal.hpp"
#include "bridge/argument_upload.hpp"
#include "bridge/responder.hpp"
#include "bridge/work_queue.hpp"
#include "commands/app_state.hpp"
#include "desktop/file_dialog.hpp"

namespace brindlex {

// One page call as the host hands it over.
struct Invocation {
  std::string name;
  CallArguments arguments;
  Responder responder;
  // Set when the command's upload argument comes apart (see
  // CommandSpec::upload_argument); the arguments then lack it.
  std::shared_ptr<ArgumentUpload> upload{};
};

// What the host supplies to commands itself; the page never sends these.
struct CommandContext {
  AppState& state;
  FileDialogs& dialogs;
  WorkQueue& files;  // where everything that touches files runs
  // Where saves note their hidden files, for the next run to find; none
  // in tests.
  const ScratchJournal* scratch_journal = nullptr;
  // Where work that waits on a desktop tool runs, so that no file call
  // waits on it; on `files` when none is given.
  WorkQueue* desktop = nullptr;
};

struct CommandSpec;

// The command of that exact name, or nullptr.
const CommandSpec* find_command(std::string_view name);

struct CommandSpec {
  std::string_view name;
  // False: the command reads nothing from the page, so whatever arguments
  // come with the call are neither parsed nor judged.
  bool takes_arguments;
  void (*run)(Invocation&&, CommandContext&);
  // The one argument that may come apart from the call, by upload, when
  // it is too large for the message path; empty when none may.
  std::string_view upload_argument{};
};

// Runs the command and answers through the responder, exactly once: file
// commands once their work on the queue is done, the pickers when their
// dialog closes, argument failures at once.
// With `upload`, the command's upload argument comes apart.
void run_command(const CommandSpec& command, CallArguments arguments, Responder responder, CommandContext& context,
                 std::shared_ptr<ArgumentUpload> upload = nullptr);

// find_command + run_command. Returns false, leaving the invocation
// untouched, when the name is in no table: the caller then answers with
// not_found_text().
bool handle_command(Invocation&& invocation, CommandContext& context);

bool is_command_name(std::string_view name);

std::string not_found_text(std::string_view name);

}  // namespace brindlex
