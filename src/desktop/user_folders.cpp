/*
 * Takes one snapshot of the environment, from which both folder lookups are then computed without
 * reading the process environment again.
 */
#include "desktop/user_folders.hpp"

#include <cstdlib>
#include <string_view>

#include "base/utf8.hpp"
#include "commands/server_url.hpp"

namespace brindlex {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> base_folder(const std::optional<std::string>& setting,
                                       const std::optional<std::string>& home, std::string_view under_home) {
  // The leading slash test also rejects an empty value. With HOME=/home/u, a data setting of
  // "data" is passed over and the .local/share default is used.
  if (setting && setting->starts_with('/')) return *setting;
  if (!home) return std::nullopt;
  return join_path(*home, under_home);
}

}  // namespace

UserEnvironment read_user_environment() {
  std::optional<std::string> home = variable("HOME");
  // A HOME that is not UTF-8 counts as unset, so a folder lacking its own absolute setting becomes
  // nullopt.
  if (home && !is_valid_utf8(*home)) home.reset();
  return {std::move(home), variable("XDG_DATA_HOME"), variable("XDG_CONFIG_HOME")};
}

std::optional<std::string> user_data_folder(const UserEnvironment& environment) {
  return base_folder(environment.data_home, environment.home, ".local/share");
}

std::optional<std::string> user_config_folder(const UserEnvironment& environment) {
  return base_folder(environment.config_home, environment.home, ".config");
}

}  // namespace brindlex
