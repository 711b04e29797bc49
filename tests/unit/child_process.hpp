#pragma once
// Work that changes what only it should see (a file-size limit, a signal's
// handling, the user it runs as) runs in a forked child, which reports a
// text back.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "watchdog.hpp"

namespace brindlex::testing {

// An ordinary user for tests run by root, so that file permissions apply.
inline constexpr uid_t unprivileged_id = 65534;

// Runs as that user when the test runs as root; otherwise the test's own
// user is already unprivileged.
inline bool drop_privileges() {
  return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(unprivileged_id) == 0 &&
                              ::setuid(unprivileged_id) == 0);
}

// The text `work` returns in a child process. Throws if the child dies or
// cannot report.
inline std::string report_from_child(const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    const std::string report = work();
    const bool sent = ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(channel[1]);
  std::string report;
  char chunk[256];
  for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the child ended with status " + std::to_string(status));
  }
  return report;
}

}  // namespace brindlex::testing
