/*
 * Starts programs through GSubprocess and learns of their output and their end from asynchronous
 * callbacks. Those callbacks set flags in shared state, and the waiting methods run the default
 * main context until a flag turns or a deadline passes; without such a wait nothing here advances.
 * Each asynchronous call gets its own shared_ptr copy on the heap, so a callback that arrives
 * after a Process is gone still writes to live memory. A Process child enters its own process
 * group before exec, which signal_group() relies on; a run_tool() child gets none.
 */
#include "support/child_process.hpp"

#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/text_files.hpp"

namespace brindlex::support {
namespace {

// A NULL-terminated "NAME=value" list that lives as long as this object.
class EnvironmentBlock {
 public:
  explicit EnvironmentBlock(const Environment& environment) {
    for (const auto& [name, value] : environment) m_entries.push_back(name + "=" + value);
    // The pointers are taken in a second pass, once m_entries has stopped growing: a reallocation
    // would move the strings and could leave earlier pointers dangling. An empty map still yields
    // a list holding the closing null, which means an empty environment, where a null list would
    // mean inheriting the caller's.
    for (auto& entry : m_entries) m_pointers.push_back(entry.data());
    m_pointers.push_back(nullptr);
  }
  gchar** get() { return m_pointers.data(); }

 private:
  std::vector<std::string> m_entries;
  std::vector<gchar*> m_pointers;
};

std::vector<const gchar*> argv_of(const std::vector<std::string>& argv) {
  std::vector<const gchar*> pointers;
  for (const auto& arg : argv) pointers.push_back(arg.c_str());
  pointers.push_back(nullptr);
  return pointers;
}

// Valid only after the process was waited for. An exit with code 3 gives {true, 3}, a death by
// SIGKILL {false, 9}.
ExitStatus status_of(GSubprocess* process) {
  if (g_subprocess_get_if_exited(process)) return {true, g_subprocess_get_exit_status(process)};
  return {false, g_subprocess_get_if_signaled(process) ? g_subprocess_get_term_sig(process) : 0};
}

[[noreturn]] void spawn_failed(const std::string& program, GError* error) {
  std::string text = "cannot start " + program + ": " + (error != nullptr ? error->message : "?");
  g_clear_error(&error);
  throw std::runtime_error(text);
}

// Runs in the child between fork and exec: only async-signal-safe calls.
void prepare_child(gpointer) {
  // Its own process group, so that its helpers end with it.
  ::setpgid(0, 0);
  // Killed if the caller dies before it could end the child itself.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Whatever the caller blocks or ignores (a benchmark ignores SIGPIPE)
  // is not the child's business.
  sigset_t none;
  // The signal mask and ignored signals both survive exec, so they have to be reset on this side
  // of it.
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
}

}  // namespace

struct Process::State {
  bool ended = false;
  ExitStatus status;
  GOwned<GDataInputStream> lines;
  GOwned<GCancellable> line_cancel;
  bool line_pending = false;
  bool line_done = false;
  std::optional<std::string> line;
};

Process::Process(ProcessOptions options) : m_state(std::make_shared<State>()) {
  int flags = G_SUBPROCESS_FLAGS_NONE;
  if (options.capture_stdout) flags |= G_SUBPROCESS_FLAGS_STDOUT_PIPE;
  else if (options.log.empty()) flags |= G_SUBPROCESS_FLAGS_STDOUT_SILENCE;
  // With `log` alone, stderr is merged into stdout and both reach that file. With capture_stdout
  // and `log`, no stderr flag is set: merging would mix the child's messages into the lines of
  // read_line(), so stderr gets the log file to itself further down.
  if (options.stderr_log.empty() && options.log.empty()) flags |= G_SUBPROCESS_FLAGS_STDERR_SILENCE;
  else if (options.stderr_log.empty() && !options.capture_stdout) flags |= G_SUBPROCESS_FLAGS_STDERR_MERGE;

  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(flags));
  EnvironmentBlock environment(options.environment);
  g_subprocess_launcher_set_environ(launcher, environment.get());
  if (!options.working_folder.empty()) g_subprocess_launcher_set_cwd(launcher, options.working_folder.c_str());
  if (!options.capture_stdout && !options.log.empty())
    g_subprocess_launcher_set_stdout_file_path(launcher, options.log.c_str());
  if (!options.stderr_log.empty()) {
    g_subprocess_launcher_set_stderr_file_path(launcher, options.stderr_log.c_str());
  } else if (options.capture_stdout && !options.log.empty()) {
    g_subprocess_launcher_set_stderr_file_path(launcher, options.log.c_str());
  }
  g_subprocess_launcher_set_child_setup(launcher, prepare_child, nullptr, nullptr);

  GError* error = nullptr;
  const auto argv = argv_of(options.argv);
  m_started = std::chrono::steady_clock::now();
  m_process.reset(g_subprocess_launcher_spawnv(launcher, argv.data(), &error));
  if (!m_process) spawn_failed(options.argv.at(0), error);
  m_pid = static_cast<pid_t>(std::atoi(g_subprocess_get_identifier(m_process.get())));

  g_subprocess_wait_async(
      m_process.get(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
        auto* process = G_SUBPROCESS(source);
        g_subprocess_wait_finish(process, result, nullptr);
        (*state)->status = status_of(process);
        (*state)->ended = true;
      },
      new std::shared_ptr<State>(m_state));
}

Process::~Process() {
  if (!m_state->ended) {
    signal_group(SIGTERM);
    wait(Deadline(5s));
  }
  // Helpers of the group may outlive its leader.
  signal_group(SIGKILL);
  // SIGKILL cannot be ignored, but the end is noticed only while the main context runs. Together
  // with the wait after SIGTERM, the destructor blocks for about ten seconds at most.
  if (!m_state->ended) wait(Deadline(5s));
  if (m_state->line_cancel) g_cancellable_cancel(m_state->line_cancel.get());
}

std::optional<std::string> Process::read_line(const Deadline& deadline) {
  State& state = *m_state;
  if (state.line_pending) return std::nullopt;  // an earlier read never finished
  if (!state.lines) {
    GInputStream* out = g_subprocess_get_stdout_pipe(m_process.get());
    if (out == nullptr) return std::nullopt;
    // One stream serves all reads, as it buffers past the line it returns; a fresh one for each
    // call would lose the bytes read ahead.
    state.lines.reset(g_data_input_stream_new(out));
    state.line_cancel.reset(g_cancellable_new());
  }
  state.line_pending = true;
  state.line_done = false;
  state.line.reset();
  g_data_input_stream_read_line_async(
      state.lines.get(), G_PRIORITY_DEFAULT, state.line_cancel.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(data));
        State& s = **owner;
        // Null at the end of the stream, and also on a cancelled or failed read or a line that is
        // not UTF-8; the caller sees no line in all these cases. An empty line is an empty string
        // instead.
        g_autofree gchar* text =
            g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
        if (text != nullptr) s.line = text;
        s.line_pending = false;
        s.line_done = true;
      },
      new std::shared_ptr<State>(m_state));
  // On a timeout the read goes on and line_pending stays set, so further calls return nothing
  // until its callback has run.
  if (!iterate_until([&] { return state.line_done; }, deadline)) return std::nullopt;
  return state.line;
}

std::optional<ExitStatus> Process::wait(const Deadline& deadline) {
  if (!iterate_until([this] { return m_state->ended; }, deadline)) return std::nullopt;
  return m_state->status;
}

bool Process::has_exited() const { return m_state->ended; }

// A negative number addresses the group, whose id is the child's pid after prepare_child(). The
// group can still be signalled when its leader is gone. Without the guard, a pid of 0 would signal
// the caller's own group.
void Process::signal_group(int signal_number) {
  if (m_pid > 0) ::kill(-m_pid, signal_number);
}

// Stops at `ended`, since the kernel may give the pid of a reaped child to a stranger.
void Process::signal(int signal_number) {
  if (m_pid > 0 && !m_state->ended) ::kill(m_pid, signal_number);
}

std::vector<pid_t> Process::group_members(std::string_view name) const {
  std::vector<pid_t> members;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid_text = entry.path().filename().string();
    if (pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    // /proc/<pid>/stat: pid (comm) state ppid pgrp ...; comm may hold spaces.
    const std::string stat = read_file(entry.path() / "stat");
    const std::size_t open = stat.find('(');
    // The last parenthesis counts, as the name may hold some too: "42 (a) b) S 1 40" gives the
    // name "a) b", parent 1 and group 40.
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string comm = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    long parent = 0;
    long group = 0;
    rest >> state >> parent >> group;
    if (group == m_pid && comm.starts_with(name)) members.push_back(static_cast<pid_t>(std::stol(pid_text)));
  }
  return members;
}

bool Process::await_group_end(const Deadline& deadline) {
  // Nothing announces the end of a grandchild, so look now and then.
  const guint tick = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  // Signal 0 sends nothing and only asks whether the group exists; ESRCH means it has no process
  // left.
  const bool ended = iterate_until([this] { return m_state->ended && ::kill(-m_pid, 0) != 0 && errno == ESRCH; },
                                   deadline);
  g_source_remove(tick);
  return ended;
}

std::optional<ToolResult> run_tool(const std::vector<std::string>& argv, const Environment& environment,
                                   const Deadline& deadline) {
  struct Outcome {
    bool done = false;
    std::string output;
  };
  g_autoptr(GSubprocessLauncher) launcher =
      g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                              G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  EnvironmentBlock block(environment);
  g_subprocess_launcher_set_environ(launcher, block.get());
  GError* error = nullptr;
  const auto pointers = argv_of(argv);
  g_autoptr(GSubprocess) process = g_subprocess_launcher_spawnv(launcher, pointers.data(), &error);
  if (process == nullptr) spawn_failed(argv.at(0), error);

  auto outcome = std::make_shared<Outcome>();
  g_autoptr(GCancellable) cancel = g_cancellable_new();
  // Reads stdout to its end and waits for the tool's exit, so its status can be read once `done`
  // is set.
  g_subprocess_communicate_utf8_async(
      process, nullptr, cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::shared_ptr<Outcome>> owner(static_cast<std::shared_ptr<Outcome>*>(data));
        g_autofree gchar* out = nullptr;
        if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr) &&
            out != nullptr) {
          (*owner)->output = out;
        }
        (*owner)->done = true;
      },
      new std::shared_ptr<Outcome>(outcome));

  std::optional<ToolResult> result;
  if (iterate_until([&] { return outcome->done; }, deadline)) {
    result = ToolResult{status_of(process), outcome->output};
  } else {
    g_subprocess_force_exit(process);
    g_cancellable_cancel(cancel);
    iterate_until([&] { return outcome->done; }, Deadline(5s));
  }
  return result;
}

}  // namespace brindlex::support
