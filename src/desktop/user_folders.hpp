#pragma once
// The user's own data and configuration folders, found as the desktop
// finds them: XDG_DATA_HOME and XDG_CONFIG_HOME when they hold an absolute
// path, otherwise .local/share and .config under HOME. An empty or
// relative value is not a valid setting and is ignored.

#include <optional>
#include <string>

namespace brindlex {

struct UserEnvironment {
  std::optional<std::string> home{};  // nullopt: HOME unset or not UTF-8 text
  std::optional<std::string> data_home{};
  std::optional<std::string> config_home{};
};

UserEnvironment read_user_environment();

// nullopt when the folder would be under HOME and HOME is missing. An
// empty HOME leaves the default relative to the current folder.
std::optional<std::string> user_data_folder(const UserEnvironment& environment);
std::optional<std::string> user_config_folder(const UserEnvironment& environment);

}  // namespace brindlex
