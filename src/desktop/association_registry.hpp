#pragma once
// The association on Windows, for the current user only: a program class
// in the user's registry classes, offered for .md and .txt files and made
// their default there, then the shell told that associations changed.
// Windows 10 and later keep a default the user chose by hand over this
// one; the program is then still listed under "Ouvrir avec".

#include <string>

#include "base/command_result.hpp"
#include "desktop/associate_files.hpp"

namespace brindlex {

// Everything one association depends on; associate_files() takes it from
// the process and the real registry.
struct RegistryAssociationSetup {
  std::string classes_key = "Software\\Classes";  // under HKEY_CURRENT_USER
  std::string executable;
  bool notify_shell = true;
};

// The class the program registers, under the classes key.
inline constexpr std::string_view program_class = "BrindlexQuorvy.Document";

CommandResult associate_files_in_registry(const RegistryAssociationSetup& setup);

}  // namespace brindlex
