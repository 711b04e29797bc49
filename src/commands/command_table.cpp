/*
 * Maps command names to the code that runs them. handle_command looks the name up in a constant
 * table and hands the whole invocation to the entry found, which must answer its responder exactly
 * once. Commands with string arguments mostly go through with_string_arguments, which decodes
 * before it runs anything, while the pickers pass the responder on to their dialog. The table
 * itself holds no state; what commands share comes in through the context.
 */
#include "commands/command_table.hpp"

#include <algorithm>
#include <array>

#include "app/server_url.hpp"
#include "commands/folders.hpp"
#include "commands/startup_file.hpp"
#include "commands/text_files.hpp"
#include "desktop/association.hpp"
#include "desktop/pickers.hpp"

namespace brindlex {
namespace {

using Run = void (*)(Invocation&&, CommandContext&);

struct Command {
  std::string_view name;
  Run run;
};

// Decodes the named string arguments in order and runs `body` with them,
// or answers with the first argument failure.
template <std::size_t N, typename Body>
void with_string_arguments(Invocation& call, std::string_view command,
                           const std::array<std::string_view, N>& keys, Body&& body) {
  std::array<std::string, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    // `command` serves only the failure texts, so each table entry has to repeat its own name
    // correctly here.
    auto value = decode_string_argument(call.arguments, command, keys[i]);
    if (!value) return call.responder.answer(command_failure(std::move(value.error())));
    values[i] = std::move(*value);
  }
  // Reached only when every argument has decoded, so a write with a missing "content" leaves the
  // file untouched. The strings reach `body` in the order of `keys`.
  call.responder.answer(std::apply(body, std::move(values)));
}

void show_picker(Invocation& call, CommandContext& context, DialogRequest request) {
  // The responder moves into the callback because the dialog may close long after the invocation
  // is gone. After this call the invocation can no longer answer.
  context.dialogs.show(std::move(request), [responder = std::move(call.responder)](DialogAnswer answer) mutable {
    responder.answer(picker_result(answer));
  });
}

constexpr std::array commands{
    Command{"get_server_url",
            [](Invocation&& call, CommandContext&) { call.responder.answer(resolve_server_url()); }},
    Command{"open_from_arg",
            [](Invocation&& call, CommandContext& context) { call.responder.answer(open_from_arg(context.state)); }},
    Command{"read_text_file",
            [](Invocation&& call, CommandContext&) {
              // The count is spelled out because the compiler cannot deduce N from a braced list
              // of keys.
              with_string_arguments<1>(call, "read_text_file", {"path"},
                                       [](const std::string& path) { return read_text_file(path); });
            }},
    Command{"write_text_file",
            [](Invocation&& call, CommandContext&) {
              // Key order must match the lambda's parameters: both are strings, so a swap would
              // compile and write to the wrong place. It also means that a missing path is
              // reported before a missing content.
              with_string_arguments<2>(
                  call, "write_text_file", {"path", "content"},
                  [](const std::string& path, const std::string& content) { return write_text_file(path, content); });
            }},
    Command{"list_dir",
            [](Invocation&& call, CommandContext&) {
              with_string_arguments<2>(call, "list_dir", {"path", "ext"},
                                       [](const std::string& path, const std::string& ext) { return list_dir(path, ext); });
            }},
    Command{"dir_exists",
            [](Invocation&& call, CommandContext&) {
              // The stated return type turns the plain bool into a CommandResult, so a path that
              // is no folder is a successful answer of false, not a failure.
              with_string_arguments<1>(call, "dir_exists", {"path"},
                                       [](const std::string& path) -> CommandResult { return is_directory(path); });
            }},
    Command{"associate_files", [](Invocation&& call, CommandContext&) { call.responder.answer(associate_files()); }},
    Command{"pick_directory",
            [](Invocation&& call, CommandContext& context) { show_picker(call, context, directory_request()); }},
    Command{"pick_open_path",
            [](Invocation&& call, CommandContext& context) { show_picker(call, context, open_path_request()); }},
    Command{"pick_save_path",
            [](Invocation&& call, CommandContext& context) {
              // A bad argument is answered without showing any dialog.
              auto filename = decode_string_argument(call.arguments, "pick_save_path", "filename");
              if (!filename) return call.responder.answer(command_failure(std::move(filename.error())));
              show_picker(call, context, save_path_request(std::move(*filename)));
            }},
};

// Matches the exact name, case included. The pointer refers to the constant table, so it stays
// valid for the whole run; null means that no entry has the name.
const Command* find_command(std::string_view name) {
  const auto found = std::ranges::find(commands, name, &Command::name);
  return found == commands.end() ? nullptr : &*found;
}

}  // namespace

bool handle_command(Invocation&& invocation, CommandContext& context) {
  const Command* command = find_command(invocation.name);
  // Returns before anything is moved out, so the caller still owns a usable responder for its own
  // answer.
  if (command == nullptr) return false;
  command->run(std::move(invocation), context);
  return true;
}

bool is_command_name(std::string_view name) { return find_command(name) != nullptr; }

std::string not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

}  // namespace brindlex
