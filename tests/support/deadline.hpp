#pragma once
// Waiting for something to happen: the GLib main context runs (so that
// loopback servers answer and child processes are reaped) until a
// condition holds or a deadline passes. Never a fixed sleep.

#include <chrono>
#include <functional>

namespace brindlex::support {

using namespace std::chrono_literals;

class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds from_now) : m_at(std::chrono::steady_clock::now() + from_now) {}

  bool passed() const { return std::chrono::steady_clock::now() >= m_at; }
  std::chrono::milliseconds remaining() const;

 private:
  std::chrono::steady_clock::time_point m_at;
};

// Iterates the default main context until `done()` is true (returns true)
// or the deadline passes (returns done() one last time).
bool iterate_until(const std::function<bool()>& done, const Deadline& deadline);

}  // namespace brindlex::support
