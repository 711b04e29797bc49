#pragma once
// Running the program under test: child processes as the support library
// starts them (see support/child_process.hpp), named as the window tests
// know them, and the private home and environment of a program run.

#include <filesystem>
#include <optional>
#include <string>

#include "harness/wait.hpp"
#include "support/child_process.hpp"
#include "support/text_files.hpp"

namespace brindlex::integration {

using support::Environment;
using support::ExitStatus;
using support::Process;
using support::ProcessOptions;
using support::read_file;
using support::run_tool;
using support::ToolResult;
using support::write_file;

// A private home and data folders for one program run (or several that
// must share their stored data), removed at the end.
class ProgramHome {
 public:
  ProgramHome();
  ProgramHome(const ProgramHome&) = delete;
  ProgramHome& operator=(const ProgramHome&) = delete;
  ~ProgramHome();

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path home() const { return m_root / "home"; }
  std::filesystem::path data_home() const { return home() / ".local/share"; }
  std::filesystem::path cache_home() const { return home() / ".cache"; }
  std::filesystem::path config_home() const { return home() / ".config"; }
  std::filesystem::path runtime() const { return m_root / "runtime"; }
  std::filesystem::path work() const { return m_root / "work"; }      // the program's current folder
  std::filesystem::path files() const { return m_root / "files"; }    // what pages read and write
  std::filesystem::path logs() const { return m_root / "logs"; }

 private:
  std::filesystem::path m_root;
};

// Nothing from the developer's session: only the private folders, the
// test's display and bus, and the given server address (unset if none).
Environment program_environment(const ProgramHome& home, const std::string& display, const std::string& bus_address,
                                const std::optional<std::string>& server_url);

}  // namespace brindlex::integration
