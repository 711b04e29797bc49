/*
 * Measures how busy the processors are from the kernel's counters in /proc, and holds a launch
 * back for a few seconds while they are busy. The counters run from boot, so a share takes two
 * samples and their difference.
 */
#include "machine_load.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <utility>

namespace brindlex::bench::window {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The share of all processors that was busy over `span`, from /proc/stat.
double busy_share(std::chrono::milliseconds span) {
  const auto sample = [] {
    std::ifstream in("/proc/stat");
    std::string label;
    in >> label;
    unsigned long long total = 0;
    unsigned long long idle = 0;
    unsigned long long value = 0;
    // user nice system idle iowait irq softirq steal (guest time is
    // already in user)
    for (int field = 0; field < 8 && in >> value; ++field) {
      total += value;
      if (field == 3 || field == 4) idle += value;
    }
    return std::pair{total, idle};
  };
  const auto [total_before, idle_before] = sample();
  std::this_thread::sleep_for(span);
  const auto [total_after, idle_after] = sample();
  // If the total grows by 60 ticks and the idle part by 45, the share is 0.25, which the wait
  // below still accepts. No growth counts as idle and avoids dividing by zero.
  const auto total = static_cast<double>(total_after - total_before);
  return total <= 0 ? 0.0 : 1.0 - static_cast<double>(idle_after - idle_before) / total;
}

}  // namespace

void wait_for_quiet_machine(const std::atomic<bool>& interrupted) {
  // The limit is checked between samples, so the wait can run about a second over.
  const auto give_up = Clock::now() + 5s;
  while (busy_share(300ms) > 0.25 && Clock::now() < give_up && !interrupted.load()) {
    std::this_thread::sleep_for(700ms);
  }
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  double five = 0;
  in >> one >> five;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (1 min), %.2f (5 min)", one, five);
  return text;
}

}  // namespace brindlex::bench::window
