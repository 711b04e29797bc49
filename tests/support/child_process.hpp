#pragma once
// Child processes of the window tests and benchmarks: the program under
// test, Xvfb, a session bus, X tools. Each child leads its own process
// group, so ending it also ends whatever it started (WebKit's web and
// network processes), even when the caller fails half-way.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/deadline.hpp"
#include "support/g_owned.hpp"

typedef struct _GSubprocess GSubprocess;

namespace brindlex::support {

using Environment = std::map<std::string, std::string>;

struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = 0;         // the exit code, or the signal number
};

struct ProcessOptions {
  std::vector<std::string> argv{};
  Environment environment{};               // the whole environment, nothing inherited
  std::filesystem::path working_folder{};  // empty: the caller's own
  bool capture_stdout = false;             // readable with read_line(); otherwise stdout goes to the log
  std::filesystem::path log{};             // stdout (unless captured) and stderr; empty: discarded
  std::filesystem::path stderr_log{};      // stderr alone, when it must be read exactly
};

class Process {
 public:
  explicit Process(ProcessOptions options);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Ends the whole process group: SIGTERM, then SIGKILL if it lingers.
  ~Process();

  pid_t pid() const { return m_pid; }
  // Taken just before the child was started: the zero of start-up times.
  std::chrono::steady_clock::time_point started() const { return m_started; }

  // The next line the child writes to its captured stdout, without the
  // line break; nothing if the stream ends or the deadline passes first.
  std::optional<std::string> read_line(const Deadline& deadline);

  // The exit status once the child has ended; nothing if it is still
  // running when the deadline passes.
  std::optional<ExitStatus> wait(const Deadline& deadline);
  // Known once the main context has run after the child ended.
  bool has_exited() const;

  // Sends `signal_number` to the whole process group.
  void signal_group(int signal_number);
  // Sends `signal_number` to the child alone, as a session manager or
  // `kill` does.
  void signal(int signal_number);

  // The processes of the child's group whose command name starts with
  // `name` (as /proc shows it: at most 15 characters).
  std::vector<pid_t> group_members(std::string_view name) const;

  // True once the child has ended and no process of its group is left.
  bool await_group_end(const Deadline& deadline);

 private:
  struct State;
  GOwned<GSubprocess> m_process;
  pid_t m_pid = 0;
  std::chrono::steady_clock::time_point m_started;
  std::shared_ptr<State> m_state;
};

struct ToolResult {
  ExitStatus status;
  std::string output;  // stdout
};

// Runs a short-lived tool (xdotool, xprop, openssl, ...) to its end;
// nothing if it does not end before the deadline (it is then killed).
std::optional<ToolResult> run_tool(const std::vector<std::string>& argv, const Environment& environment,
                                   const Deadline& deadline);

}  // namespace brindlex::support
