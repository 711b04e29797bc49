/*
 * Reads the process table from /proc, builds trees of descendants from it and ends whole groups of
 * processes. process_tree() and processes_since() both walk one snapshot through collect(), the
 * latter from this process downwards. end_processes() asks its `find` callback again and again,
 * because processes may start or change parents while it waits, and goes from SIGTERM to SIGKILL
 * once the grace is over.
 */
#include "process_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <string_view>
#include <unordered_map>

namespace brindlex::bench::window {
namespace {

using namespace std::chrono_literals;

// Reads to the end in pieces, since /proc files do not give their size beforehand. A file that
// cannot be opened, as when the process has just gone, yields an empty string.
std::string read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

struct ProcessInfo {
  pid_t parent = 0;
  char state = '?';
};

// pid → parent and state, from /proc/<pid>/stat. The command name may
// hold spaces and parentheses, so the fields are read after the last ')'.
std::optional<ProcessInfo> process_info(pid_t pid) {
  const std::string stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  // In `42 (a) b) S 7 ...` the last `)` is followed by a space, the state at +2 and the parent at
  // +4. The length check also turns away the empty text of a vanished process.
  if (close == std::string::npos || close + 4 >= stat.size()) return std::nullopt;
  ProcessInfo info;
  info.state = stat[close + 2];
  info.parent = static_cast<pid_t>(std::strtol(stat.c_str() + close + 4, nullptr, 10));
  return info;
}

bool is_zombie(char state) { return state == 'Z' || state == 'X'; }

bool is_alive(pid_t pid) {
  const auto info = process_info(pid);
  return info && !is_zombie(info->state);
}

std::unordered_map<pid_t, ProcessInfo> all_processes() {
  std::unordered_map<pid_t, ProcessInfo> table;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return table;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only names that are digits throughout are processes; `self` or `meminfo` are passed over.
    if (end == entry->d_name || *end != '\0') continue;
    if (const auto info = process_info(static_cast<pid_t>(pid))) table.emplace(static_cast<pid_t>(pid), *info);
  }
  ::closedir(proc);
  return table;
}

// strtoull skips the blanks, so `VmRSS:   5120 kB` gives 5120. A missing field counts as 0, which
// leaves a sum unchanged.
std::uint64_t status_field_kib(const std::string& text, std::string_view field) {
  const std::size_t at = text.find(field);
  if (at == std::string::npos) return 0;
  return std::strtoull(text.c_str() + at + field.size(), nullptr, 10);
}

void reap(pid_t pid) {
  // Ours directly, or handed to us as the subreaper once its parent died;
  // anything else answers ECHILD, which is fine.
  while (::waitpid(pid, nullptr, WNOHANG) < 0 && errno == EINTR) {
  }
}

}  // namespace

// With a positive `first` only that process gets SIGTERM, and the rest have the grace period to
// follow it; otherwise all found get it. `first` is never reaped here, so its exit status stays
// for whoever waits on it.
void end_processes(pid_t first, const std::function<std::vector<pid_t>()>& find, std::chrono::milliseconds grace) {
  std::vector<pid_t> seen = find();
  const auto add = [&seen](pid_t pid) {
    if (std::find(seen.begin(), seen.end(), pid) == seen.end()) seen.push_back(pid);
  };
  if (first > 0) {
    add(first);
    ::kill(first, SIGTERM);
  } else {
    for (const pid_t pid : seen) ::kill(pid, SIGTERM);
  }

  auto deadline = Clock::now() + grace;
  bool killed = false;
  for (;;) {
    for (const pid_t pid : find()) add(pid);
    std::vector<pid_t> alive;
    // By index, because add() may grow `seen` during the loop: that would invalidate iterators,
    // and the newcomers are visited in this same pass.
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] != first) reap(seen[i]);
      if (!is_alive(seen[i])) continue;
      alive.push_back(seen[i]);
      // Started meanwhile, wherever it hangs now.
      for (const pid_t descendant : process_tree(seen[i], true)) add(descendant);
    }
    if (alive.empty()) break;
    if (Clock::now() > deadline) {
      if (killed) break;  // stuck in the kernel: nothing more to do
      for (const pid_t pid : alive) ::kill(pid, SIGKILL);
      killed = true;
      deadline = Clock::now() + 5s;
    }
    std::this_thread::sleep_for(10ms);
  }
  for (const pid_t pid : seen) {
    if (pid != first) reap(pid);
  }
}

namespace {

// Breadth first from `root`, not descending into `stop`.
std::vector<pid_t> collect(pid_t root, const std::vector<pid_t>& stop, bool with_zombies) {
  const auto table = all_processes();
  std::unordered_map<pid_t, std::vector<pid_t>> children;
  for (const auto& [pid, info] : table) children[info.parent].push_back(pid);

  std::vector<pid_t> tree;
  const auto found = table.find(root);
  if (found == table.end() || (!with_zombies && is_zombie(found->second.state))) return tree;
  tree.push_back(root);
  // The list serves as its own queue: children appended here are reached later by the same loop.
  for (std::size_t next = 0; next < tree.size(); ++next) {
    const auto below = children.find(tree[next]);
    if (below == children.end()) continue;
    for (const pid_t child : below->second) {
      // A child left out is never queued, so its descendants are left out with it.
      if (std::find(stop.begin(), stop.end(), child) != stop.end()) continue;
      if (with_zombies || !is_zombie(table.at(child).state)) tree.push_back(child);
    }
  }
  return tree;
}

}  // namespace

std::vector<pid_t> process_tree(pid_t root, bool with_zombies) { return collect(root, {}, with_zombies); }

std::vector<pid_t> processes_since(const std::vector<pid_t>& known, bool with_zombies) {
  std::vector<pid_t> tree = collect(::getpid(), known, with_zombies);
  // collect() puts the root first. Left in, a caller ending the listed processes would signal
  // itself.
  if (!tree.empty()) tree.erase(tree.begin());  // ourselves
  return tree;
}

std::uint64_t resident_kib(pid_t pid) {
  return status_field_kib(read_small_file("/proc/" + std::to_string(pid) + "/status"), "VmRSS:");
}

}  // namespace brindlex::bench::window
