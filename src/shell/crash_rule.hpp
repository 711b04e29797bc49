#pragma once
// What follows the end of the page's web process: the page comes back by
// itself, unless it had already ended less than a minute before, in which
// case the user decides, so that a page that keeps crashing cannot loop.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "shell/failure_page.hpp"

namespace brindlex {

enum class CrashCause { crashed, memory_exceeded, ended_by_program };
enum class AfterCrash { reload, offer_reload };

class CrashRule {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds loop_window{60};

  AfterCrash on_crash(Clock::time_point now);

 private:
  std::optional<Clock::time_point> m_last;
};

// The page shown in its place; `address` is what was shown when it ended.
FailurePage crash_page(CrashCause cause, AfterCrash after, std::string address);

// The line written to the standard error stream.
std::string crash_report_line(CrashCause cause, std::string_view address);

}  // namespace brindlex
