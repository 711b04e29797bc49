/*
 * Makes a throwaway folder tree for program runs and builds the environment that points a program
 * into it. The constructor creates the folders, program_environment turns their paths into
 * variables, and the destructor deletes the tree, so a ProgramHome must outlive the processes that
 * use it.
 */
#include "harness/program_run.hpp"

#include <stdlib.h>

#include <stdexcept>

namespace brindlex::integration {

ProgramHome::ProgramHome() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string and holds the real
  // path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "brindlex-integration-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_root = pattern;
  for (const auto& folder : {data_home(), cache_home(), config_home(), runtime(), work(), files(), logs()}) {
    std::filesystem::create_directories(folder);
  }
  // The XDG rules want the runtime folder closed to other users, while create_directories follows
  // the umask.
  std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
}

ProgramHome::~ProgramHome() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_root, ignored);
}

Environment program_environment(const ProgramHome& home, const std::string& display, const std::string& bus_address,
                                const std::optional<std::string>& server_url) {
  Environment environment{
      {"HOME", home.home().string()},
      {"XDG_DATA_HOME", home.data_home().string()},
      {"XDG_CACHE_HOME", home.cache_home().string()},
      {"XDG_CONFIG_HOME", home.config_home().string()},
      {"XDG_RUNTIME_DIR", home.runtime().string()},
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"LANG", "C.UTF-8"},
      {"GSETTINGS_BACKEND", "memory"},
      {"NO_AT_BRIDGE", "1"},
  };
  // An empty display or bus address leaves the variable unset instead of setting it to empty text.
  if (!display.empty()) environment["DISPLAY"] = display;
  if (!bus_address.empty()) environment["DBUS_SESSION_BUS_ADDRESS"] = bus_address;
  if (server_url) environment["BRINDLEX_SERVER_URL"] = *server_url;
#ifdef BRINDLEX_LSAN_SUPPRESSIONS
  // A sanitizer build: reports go to the program's log, which the fixture reads.
  environment["ASAN_OPTIONS"] = "detect_leaks=1:halt_on_error=1";
  environment["LSAN_OPTIONS"] = "suppressions=" BRINDLEX_LSAN_SUPPRESSIONS ":print_suppressions=0";
  environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1";
#endif
  return environment;
}

}  // namespace brindlex::integration
