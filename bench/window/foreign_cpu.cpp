#include "foreign_cpu.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/text_files.hpp"

namespace brindlex::bench::window {

namespace {

double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// utime + stime of one process and of the children it has reaped, in
// seconds; 0 when it is gone.
double process_seconds(pid_t pid) {
  const std::string stat = support::read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // Fields after the name start with the state, the 3rd; utime and stime
  // are the 14th and 15th.
  const char* at = stat.c_str() + close + 2;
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
    if (field != 3 && field != 4) busy += value;
  }
  reading.busy = busy / static_cast<double>(::sysconf(_SC_CLK_TCK));

  rusage self{};
  rusage children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  reading.ours = seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
                 seconds(children.ru_stime);
  for (const pid_t pid : m_ours()) reading.ours += process_seconds(pid);
  return reading;
}

double ForeignCpu::share() const {
  const Reading now = read();
  const double wall = std::chrono::duration<double>(Clock::now() - m_started).count();
  const double processors = static_cast<double>(::sysconf(_SC_NPROCESSORS_ONLN));
  if (wall <= 0 || processors <= 0) return 0;
  const double foreign = (now.busy - m_start.busy) - (now.ours - m_start.ours);
  return std::clamp(foreign / (wall * processors), 0.0, 1.0);
}

}  // namespace brindlex::bench::window
