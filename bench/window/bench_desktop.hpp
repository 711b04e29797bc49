#pragma once
// The private desktop of the window benchmarks: a scratch folder, an X
// screen kept for every program run, its session bus, and the loopback
// server whose pages the windows load (the program's trusted server),
// also reached through a relay that adds network latency.

#include <filesystem>
#include <memory>
#include <string>

#include "latency_proxy.hpp"
#include "scratch_files.hpp"
#include "support/loopback_server.hpp"
#include "support/session_bus.hpp"
#include "support/x_server.hpp"

namespace brindlex::bench::window {

class BenchDesktop {
 public:
  BenchDesktop();
  BenchDesktop(const BenchDesktop&) = delete;
  BenchDesktop& operator=(const BenchDesktop&) = delete;
  ~BenchDesktop();

  const std::filesystem::path& work() const { return m_scratch.path(); }
  const std::string& display() const { return m_x->display(); }
  const std::string& bus_address() const { return m_bus->address(); }
  support::LoopbackServer& server() { return m_server; }
  const support::LoopbackServer& server() const { return m_server; }
  support::ReportBox& reports() { return m_reports; }
  // The same server 40 ms of round trip away, as over a real network.
  LatencyProxy& distant() { return m_distant; }

 private:
  ScratchFolder m_scratch;
  std::unique_ptr<support::XServer> m_x;
  std::unique_ptr<support::SessionBus> m_bus;
  support::ReportBox m_reports;
  support::LoopbackServer m_server;
  LatencyProxy m_distant;
};

}  // namespace brindlex::bench::window
