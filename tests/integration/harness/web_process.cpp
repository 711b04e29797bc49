/*
 * Finds the WebKit web process below a program by scanning /proc, and reads a variable from the
 * environment a process started with. The search matches the process name first and then climbs
 * parent links until it meets the program.
 */
#include "harness/web_process.hpp"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "support/text_files.hpp"

namespace brindlex::integration {
namespace {

namespace fs = std::filesystem;

std::optional<pid_t> parent_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The prefix is five characters and stol skips the tab after it, so "PPid:\t42" gives 42.
    if (line.starts_with("PPid:")) return static_cast<pid_t>(std::stol(line.substr(5)));
  }
  return std::nullopt;
}

bool descends_from(pid_t pid, pid_t ancestor) {
  // The climb ends at pid 1 or when a parent cannot be read, as when a process exits meanwhile. A
  // process counts as its own descendant.
  for (auto at = std::optional<pid_t>(pid); at && *at > 1; at = parent_of(*at)) {
    if (*at == ancestor) return true;
  }
  return false;
}

}  // namespace

std::optional<pid_t> web_process_of(pid_t program) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Its name, cut to the kernel's 15 characters.
    std::string command;
    std::getline(std::ifstream(entry.path() / "comm"), command);
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (command == "WebKitWebProces" && descends_from(pid, program)) return pid;
  }
  return std::nullopt;
}

std::optional<std::string> environment_value(pid_t process, const std::string& name) {
  const std::string block = support::read_file("/proc/" + std::to_string(process) + "/environ");
  const std::string prefix = name + "=";
  for (std::size_t at = 0; at < block.size();) {
    // Entries are separated by NUL bytes. The prefix includes "=", so asking for HOME does not
    // match HOMEPAGE=x.
    const std::size_t end = block.find('\0', at);
    const std::string_view entry(block.data() + at, (end == std::string::npos ? block.size() : end) - at);
    if (entry.starts_with(prefix)) return std::string(entry.substr(prefix.size()));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace brindlex::integration
