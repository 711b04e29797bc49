#include <cstdlib>

#include "base/identity.hpp"
#include "base/utf8.hpp"
#include "commands/server_url.hpp"
#include "commands/user_locations.hpp"

namespace brindlex {
namespace {

std::optional<std::string> utf8_home() {
  auto home = environment_text("HOME");
  if (!home || !is_valid_utf8(*home)) return std::nullopt;
  return home;
}

}  // namespace

std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// ~/.config/brindlex-vellumory/config.json, under HOME as it is set: an
// empty HOME leaves the path relative to the current folder.
std::optional<std::string> server_config_path() {
  const auto home = utf8_home();
  if (!home) return std::nullopt;
  return join_path(*home, config_relative_path);
}

// The desktop's data folder: XDG_DATA_HOME when it holds an absolute path,
// otherwise ~/.local/share.
std::optional<std::string> app_data_folder() {
  std::optional<std::string> base = environment_text("XDG_DATA_HOME");
  if (!base || !base->starts_with('/')) {
    const auto home = utf8_home();
    if (!home) return std::nullopt;
    base = join_path(*home, ".local/share");
  }
  return join_path(*base, package_name);
}

}  // namespace brindlex
