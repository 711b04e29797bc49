#pragma once
// Web content in the engine's bubblewrap sandbox: pages run in processes
// that see the system read-only and, of the home folder, only their own
// data and cache folders.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace brindlex::host {

// A trial run of the sandbox on a harmless command. Started as early as
// possible: it then runs while GTK starts, instead of holding up the
// first page.
class SandboxTrial {
 public:
  SandboxTrial();
  ~SandboxTrial();
  SandboxTrial(const SandboxTrial&) = delete;
  SandboxTrial& operator=(const SandboxTrial&) = delete;

  // Why the sandbox cannot start here, or nothing when it can. Waits for
  // the trial the first time.
  const std::optional<std::string>& failure();

 private:
  void finish();

  GPid m_pid = 0;
  int m_errors = -1;
  bool m_finished = false;
  std::optional<std::string> m_failure;
};

// Turns the sandbox on for `context`, before it starts any web process.
// Where the trial shows this system cannot start it, the engine would
// abort the whole program at the first page; the program then says so on
// stderr, in French, and runs the pages unsandboxed.
void enable_web_sandbox(WebKitWebContext* context, SandboxTrial& trial);

}  // namespace brindlex::host
