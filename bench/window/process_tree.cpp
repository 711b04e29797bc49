/*
 * Starts programs, ends them with everything they started, and measures processes through /proc. A
 * Child is spawned with a fixed set of file actions and signal settings, and its end() goes
 * through end_processes, which keeps listing and signalling until nothing listed is alive. The
 * tree functions rebuild parent links from a fresh scan of /proc at each call, so a result is a
 * snapshot that can be out of date at once. ForeignCpu and MemorySampler call a caller-supplied
 * function for the pids at each reading, MemorySampler from its own thread.
 */
#include "process_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace brindlex::bench::window {
namespace {

using namespace std::chrono_literals;

// Reads until end of file, since one read may return only part of the text. A file that cannot be
// opened gives an empty string, which the callers take to mean that the process is gone.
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
  // In "42 (a) b) S 7 ..." the last ')' is followed by a blank, the state two places on and the
  // parent four places on, so the text must reach at least that far.
  if (close == std::string::npos || close + 4 >= stat.size()) return std::nullopt;
  ProcessInfo info;
  info.state = stat[close + 2];
  info.parent = static_cast<pid_t>(std::strtol(stat.c_str() + close + 4, nullptr, 10));
  return info;
}

bool is_zombie(char state) { return state == 'Z' || state == 'X'; }

// A zombie counts as gone: it only waits to be reaped, and no signal can change it.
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
    if (end == entry->d_name || *end != '\0') continue;
    // A process may exit between the directory listing and this read; it is then left out of the
    // table.
    if (const auto info = process_info(static_cast<pid_t>(pid))) table.emplace(static_cast<pid_t>(pid), *info);
  }
  ::closedir(proc);
  return table;
}

// `field` includes its colon, as in "VmRSS:". strtoull skips the blanks after it and stops at the
// unit; a missing field gives 0.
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

Child::Child(const SpawnOptions& options) {
  if (options.argv.empty()) throw std::invalid_argument("nothing to run");
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);

  // Its own process group, default signal handling, nothing blocked.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Ignored signals stay ignored across exec, and window_bench ignores SIGPIPE, so the child needs
  // these put back to their defaults.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string log = options.log.empty() ? std::string("/dev/null") : options.log.string();
  int pipe_ends[2] = {-1, -1};
  if (options.capture_stdout) {
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The copy on descriptor 1 does not inherit close-on-exec, so the program keeps its stdout
    // while both original pipe ends close at the exec.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // File actions run in the order they were added, so a relative log path is still resolved
  // against our own folder, before this change of directory.
  if (!options.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());

  std::vector<char*> argv;
  for (const std::string& argument : options.argv) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : options.environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  m_started = Clock::now();
  const int status = ::posix_spawnp(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Our copy of the write end must go, or read_line() would never see end of file after the child
  // exits.
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
  if (status != 0) {
    // The destructor does not run when a constructor throws, so the read end is closed here.
    if (pipe_ends[0] >= 0) ::close(pipe_ends[0]);
    m_pid = -1;
    throw std::runtime_error("cannot start " + options.argv[0] + ": " + std::strerror(status));
  }
  m_stdout = pipe_ends[0];
}

Child::~Child() {
  end();
  if (m_stdout >= 0) ::close(m_stdout);
}

bool Child::exited() const {
  if (m_pid < 0) return true;
  siginfo_t info{};
  // WNOWAIT leaves the zombie in place, so the pid cannot be reused before end() signals it. While
  // the child still runs, the call succeeds and si_pid stays 0.
  if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid == m_pid;
}

// Serves lines from m_pending first and reads more only when it holds no line break, so text
// beyond the first line is kept for the next call. Gives nullopt on timeout, at end of file, or
// when stdout was not captured; an unfinished last line is not returned.
std::optional<std::string> Child::read_line(std::chrono::milliseconds timeout) {
  if (m_stdout < 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (const std::size_t newline = m_pending.find('\n'); newline != std::string::npos) {
      std::string line = m_pending.substr(0, newline);
      m_pending.erase(0, newline + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return std::nullopt;
    pollfd ready{m_stdout, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[512];
    const ssize_t got = ::read(m_stdout, buffer, sizeof buffer);
    if (got == 0) return std::nullopt;
    if (got > 0) m_pending.append(buffer, static_cast<std::size_t>(got));
  }
}

void Child::end(const std::function<std::vector<pid_t>()>& find, std::chrono::milliseconds grace) {
  // Makes a repeated call harmless, as when the destructor follows an explicit end().
  if (m_pid < 0) return;
  const pid_t root = m_pid;
  // Zombies too: one the program had not reaped yet comes to us when the
  // program goes, and is ours to reap then.
  end_processes(root, find ? find : [root] { return process_tree(root, true); }, grace);
  m_pid = -1;
}

void end_processes(pid_t first, const std::function<std::vector<pid_t>()>& find, std::chrono::milliseconds grace) {
  // Listed before the first signal: once a parent dies its children move to another parent, and a
  // walk down from it would no longer find them.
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
    // By index, because add() may grow `seen` and move its storage during the loop; pids added
    // here are visited in the same pass.
    for (std::size_t i = 0; i < seen.size(); ++i) {
      reap(seen[i]);
      if (!is_alive(seen[i])) continue;
      alive.push_back(seen[i]);
      // Started meanwhile, wherever it hangs now.
      for (const pid_t descendant : process_tree(seen[i], true)) add(descendant);
    }
    if (alive.empty()) break;
    // With the default grace of 3000 ms, SIGKILL goes out a little after 3 s, and the wait is
    // given up about 5 s after that.
    if (Clock::now() > deadline) {
      if (killed) break;  // stuck in the kernel: nothing more to do
      for (const pid_t pid : alive) ::kill(pid, SIGKILL);
      killed = true;
      deadline = Clock::now() + 5s;
    }
    std::this_thread::sleep_for(10ms);
  }
  // Collects processes that became ours to reap only after their turn in the last pass.
  for (const pid_t pid : seen) reap(pid);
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
  // `tree` is both the result and the queue: children are appended while `next` walks over it.
  for (std::size_t next = 0; next < tree.size(); ++next) {
    const auto below = children.find(tree[next]);
    if (below == children.end()) continue;
    for (const pid_t child : below->second) {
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
  // collect() puts its root first and does not check it against `stop`, so this removes our own
  // pid even when `known` contains it.
  if (!tree.empty()) tree.erase(tree.begin());  // ourselves
  return tree;
}

std::uint64_t resident_kib(pid_t pid) {
  return status_field_kib(read_small_file("/proc/" + std::to_string(pid) + "/status"), "VmRSS:");
}

namespace {

double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// utime + stime of one process and of the children it has reaped, in
// seconds; 0 when it is gone.
double process_seconds(pid_t pid) {
  const std::string stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // Fields after the name start with the state, the 3rd; utime and stime
  // are the 14th and 15th.
  const char* at = stat.c_str() + close + 2;
  // Starts on field 3 and skips one blank per step; eleven steps land on field 14, utime.
  for (int field = 3; field < 14 && *at != '\0'; ++field) {
    at = std::strchr(at, ' ');
    if (at == nullptr) return 0;
    ++at;
  }
  // utime stime cutime cstime
  double ticks = 0;
  for (int field = 0; field < 4; ++field) {
    char* end = nullptr;
    ticks += static_cast<double>(std::strtoll(at, &end, 10));
    at = end;
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

// The initializers depend on the member order in the class: read() calls m_ours, so m_ours must be
// declared before m_start.
ForeignCpu::ForeignCpu(std::function<std::vector<pid_t>()> ours)
    : m_ours(std::move(ours)), m_start(read()), m_started(Clock::now()) {}

ForeignCpu::Reading ForeignCpu::read() const {
  Reading reading;
  std::ifstream in("/proc/stat");
  std::string label;
  in >> label;
  double busy = 0;
  double value = 0;
  // user nice system idle iowait irq softirq steal (guest time is
  // already in user)
  for (int field = 0; field < 8 && in >> value; ++field) {
    // Fields 3 and 4 are idle and iowait, time in which the processor did no work.
    if (field != 3 && field != 4) busy += value;
  }
  reading.busy = busy / static_cast<double>(::sysconf(_SC_CLK_TCK));

  rusage self{};
  rusage children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  reading.ours = seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
                 seconds(children.ru_stime);
  // Our own time is already in the sum above, so m_ours must not list this process or it would be
  // counted twice.
  for (const pid_t pid : m_ours()) reading.ours += process_seconds(pid);
  return reading;
}

double ForeignCpu::share() const {
  const Reading now = read();
  const double wall = std::chrono::duration<double>(Clock::now() - m_started).count();
  const double processors = static_cast<double>(::sysconf(_SC_NPROCESSORS_ONLN));
  if (wall <= 0 || processors <= 0) return 0;
  // Over 10 s on 2 processors there are 20 processor seconds; if busy rose by 8 and ours by 6,
  // others used 2, a share of 0.1. The clamp absorbs small mismatches between the separately read
  // counters.
  const double foreign = (now.busy - m_start.busy) - (now.ours - m_start.ours);
  return std::clamp(foreign / (wall * processors), 0.0, 1.0);
}

// The thread starts inside the initializer list and uses the other members at once, so m_thread
// has to stay the last one declared.
MemorySampler::MemorySampler(std::function<std::vector<pid_t>()> find, std::chrono::milliseconds period)
    : m_thread([this, find = std::move(find), period] {
        auto next = Clock::now();
        while (!m_stop.load()) {
          std::uint64_t sum = 0;
          for (const pid_t pid : find()) sum += resident_kib(pid);
          if (sum > m_peak.load()) m_peak.store(sum);
          m_timeline.push_back({wall_ms(), sum});
          // Advancing a fixed schedule, not sleeping a full period after each sample, keeps the
          // time spent reading /proc from adding to the interval.
          next += period;
          std::this_thread::sleep_until(next);
        }
      }) {}

MemorySampler::~MemorySampler() { stop(); }

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::uint64_t MemorySampler::stop() {
  m_stop.store(true);
  // The join is what makes timeline() readable without a lock. It can take up to about one period,
  // and a second stop() skips it and returns the same peak.
  if (m_thread.joinable()) m_thread.join();
  return m_peak.load();
}

}  // namespace brindlex::bench::window
