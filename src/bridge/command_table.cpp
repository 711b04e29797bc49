#include "bridge/command_table.hpp"

#include <algorithm>
#include <array>

#include "commands/folders.hpp"
#include "commands/server_url.hpp"
#include "commands/startup_file.hpp"
#include "commands/text_files.hpp"
#include "desktop/associate_files.hpp"
#include "desktop/pickers.hpp"

namespace brindlex {
namespace {

// Decodes the named string arguments in order, or answers with the first
// argument failure and gives nothing.
template <std::size_t N>
std::optional<std::array<std::string, N>> string_arguments(Invocation& call, std::string_view command,
                                                           const std::array<std::string_view, N>& keys) {
  std::array<std::string, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    auto value = decode_string_argument(call.arguments, command, keys[i]);
    if (!value) {
      // Once this has run the call is answered, so a caller that gets nullopt has only to return.
      call.responder.answer(command_failure(std::move(value.error())));
      return std::nullopt;
    }
    values[i] = std::move(*value);
  }
  return values;
}

// Arguments are decoded here, on the caller's thread; the work itself
// runs on the file queue with its own copy of them.
template <std::size_t N, typename Work>
void queue_with_string_arguments(Invocation& call, CommandContext& context, std::string_view command,
                                 const std::array<std::string_view, N>& keys, Work work,
                                 WorkKind kind = WorkKind::reading, bool names_folder = false) {
  auto values = string_arguments(call, command, keys);
  if (!values) return;
  // The first argument is the path the call is about.
  std::string place = names_folder ? place_of_folder((*values)[0]) : place_of_file((*values)[0]);
  context.files.run([values = std::move(*values), work]() mutable { return std::apply(work, std::move(values)); },
                    std::move(call.responder), kind, std::move(place));
}

void show_picker(Invocation& call, CommandContext& context, DialogRequest request) {
  // The invocation may be gone when the dialog closes, so the callback owns the responder. If the
  // callback is destroyed without having run, the responder's destructor still answers with its
  // unanswered text.
  context.dialogs.show(std::move(request), [responder = std::move(call.responder)](DialogAnswer answer) mutable {
    responder.answer(picker_result(answer));
  });
}

constexpr std::array commands{
    CommandSpec{"get_server_url", false,
                [](Invocation&& call, CommandContext& context) {
                  // Reads the configuration file.
                  context.files.run([] { return CommandResult(resolve_server_url()); }, std::move(call.responder),
                                    WorkKind::reading);
                }},
    CommandSpec{"open_from_arg", false,
                [](Invocation&& call, CommandContext& context) {
                  // Binds to the AppState itself, not to `context`, so the job needs only the
                  // state to outlive it.
                  context.files.run([&state = context.state] { return open_from_arg(state); },
                                    std::move(call.responder), WorkKind::reading);
                }},
    CommandSpec{"read_text_file", true,
                [](Invocation&& call, CommandContext& context) {
                  queue_with_string_arguments<1>(call, context, "read_text_file", {"path"},
                                                 [](std::string path) { return read_text_file(path); });
                }},
    CommandSpec{"write_text_file", true,
                [](Invocation&& call, CommandContext& context) {
                  if (call.upload) {
                    // The content comes apart: the write keeps its place
                    // among the page's calls until it has all come.
                    auto path = string_arguments<1>(call, "write_text_file", {"path"});
                    if (!path) return;
                    std::string place = place_of_file((*path)[0]);
                    context.files.run_after(
                        call.upload,
                        [upload = call.upload, path = std::move((*path)[0]),
                         journal = context.scratch_journal]() -> CommandResult {
                          auto content = upload->receive();
                          if (!content) return command_failure(std::move(content.error()));
                          return write_text_file(path, *content, journal);
                        },
                        std::move(call.responder), WorkKind::writing, std::move(place));
                    return;
                  }
                  queue_with_string_arguments<2>(
                      call, context, "write_text_file", {"path", "content"},
                      [journal = context.scratch_journal](std::string path, std::string content) {
                        return write_text_file(path, content, journal);
                      },
                      WorkKind::writing);
                },
                "content"},
    CommandSpec{"list_dir", true,
                [](Invocation&& call, CommandContext& context) {
                  queue_with_string_arguments<2>(call, context, "list_dir", {"path", "ext"},
                                                 [](std::string path, std::string ext) { return list_dir(path, ext); },
                                                 WorkKind::reading, true);
                }},
    CommandSpec{"dir_exists", true,
                [](Invocation&& call, CommandContext& context) {
                  queue_with_string_arguments<1>(
                      call, context, "dir_exists", {"path"},
                      [](std::string path) -> CommandResult { return is_directory(path); }, WorkKind::reading, true);
                }},
    CommandSpec{"associate_files", false,
                [](Invocation&& call, CommandContext& context) {
                  WorkQueue& queue = context.desktop != nullptr ? *context.desktop : context.files;
                  queue.run([] { return associate_files(); }, std::move(call.responder), WorkKind::writing);
                }},
    CommandSpec{"pick_directory", false,
                [](Invocation&& call, CommandContext& context) { show_picker(call, context, directory_request()); }},
    CommandSpec{"pick_open_path", false,
                [](Invocation&& call, CommandContext& context) { show_picker(call, context, open_path_request()); }},
    CommandSpec{"pick_save_path", true,
                [](Invocation&& call, CommandContext& context) {
                  // A bad argument is answered without showing any dialog.
                  auto filename = decode_string_argument(call.arguments, "pick_save_path", "filename");
                  if (!filename) return call.responder.answer(command_failure(std::move(filename.error())));
                  show_picker(call, context, save_path_request(std::move(*filename)));
                }},
};

}  // namespace

// The match is exact and case-sensitive: "Dir_exists" finds nothing. The pointer leads into the
// constant table, so it stays valid for the whole run of the program.
const CommandSpec* find_command(std::string_view name) {
  const auto found = std::ranges::find(commands, name, &CommandSpec::name);
  return found == commands.end() ? nullptr : &*found;
}

void run_command(const CommandSpec& command, CallArguments arguments, Responder responder, CommandContext& context,
                 std::shared_ptr<ArgumentUpload> upload) {
  command.run(Invocation{std::string(command.name), std::move(arguments), std::move(responder), std::move(upload)},
              context);
}

// The lookup comes before the move, which is what keeps the invocation whole when false is
// returned. True means that the command has taken the call over, not that it has finished or
// succeeded.
bool handle_command(Invocation&& invocation, CommandContext& context) {
  const CommandSpec* command = find_command(invocation.name);
  if (command == nullptr) return false;
  command->run(std::move(invocation), context);
  return true;
}

bool is_command_name(std::string_view name) { return find_command(name) != nullptr; }

// For "open" this gives "Command open not found". The name goes in at full length, so a caller
// that wants it shortened must cut it first.
std::string not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

}  // namespace brindlex
