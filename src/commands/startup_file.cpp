/*
 * Moves the start-up path out of the shared state under its lock, then reads the file unlocked and
 * answers with JSON.
 */
#include "commands/startup_file.hpp"

#include <optional>
#include <system_error>

#include "base/file_reader.hpp"
#include "commands/text_files.hpp"
#include "base/utf8.hpp"

namespace brindlex {
namespace {

std::expected<std::optional<std::string>, std::string> take_startup_path(AppState& state) {
  try {
    const std::scoped_lock lock(state.startup_path_lock);
    // Reading and clearing happen under one lock, so two concurrent calls cannot both get the
    // path.
    return std::exchange(state.startup_path, std::nullopt);
  } catch (const std::system_error& error) {
    return std::unexpected(std::string("lock: ") + error.what());
  }
}

}  // namespace

CommandResult open_from_arg(AppState& state) {
  auto taken = take_startup_path(state);
  if (!taken) return command_failure(std::move(taken.error()));
  if (!taken->has_value()) return nullptr;

  const std::string& path = **taken;
  // The raw bytes open the file; messages and JSON need valid UTF-8.
  const std::string path_text = lossy_utf8(path);
  auto content = read_utf8_file(path);
  if (!content) return command_failure(read_failure_text(path_text, content.error()));
  return nlohmann::json{{"content", std::move(*content)}, {"path", path_text}};
}

}  // namespace brindlex
