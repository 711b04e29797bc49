#pragma once
// Where the program's per-user files live, as each system has it. Each
// system's file says why its places were chosen.

#include <optional>
#include <string>

namespace brindlex {

// A variable of the environment as UTF-8 text; nothing when it is unset.
// On Linux its bytes as they are; on Windows its UTF-16 text converted.
std::optional<std::string> environment_text(const char* name);

// The server-address file (config.json); nothing when the folder it goes
// in cannot be found.
std::optional<std::string> server_config_path();

// The program's own data folder, which may not exist yet; nothing when it
// cannot be found.
std::optional<std::string> app_data_folder();

}  // namespace brindlex
