/*
 * Runs a thread that repeatedly sums the resident memory of the processes `find` returns, keeping
 * the peak and a timeline until stop() joins it.
 */
#include "memory_sampler.hpp"

#include "process_tree.hpp"

namespace brindlex::bench::window {

// m_thread is declared last, so the flag, peak and timeline exist before the thread uses them.
MemorySampler::MemorySampler(std::function<std::vector<pid_t>()> find, std::chrono::milliseconds period)
    : m_thread([this, find = std::move(find), period] {
        auto next = Clock::now();
        while (!m_stop.load()) {
          std::uint64_t sum = 0;
          for (const pid_t pid : find()) sum += resident_kib(pid);
          if (sum > m_peak.load()) m_peak.store(sum);
          m_timeline.push_back({wall_ms(), sum});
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
  // Joining first makes the peak final; joinable() lets the destructor call stop() again.
  if (m_thread.joinable()) m_thread.join();
  return m_peak.load();
}

}  // namespace brindlex::bench::window
