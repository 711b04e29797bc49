#pragma once
// A TCP relay on loopback in front of the bench server that holds every
// byte back by half a round trip each way, and the first bytes of a new
// connection by one more round trip, as the connection's handshake would
// over a real network. Plain TCP: an https server behind it would see its
// TLS handshake delayed alike.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brindlex::bench::window {

class LatencyProxy {
 public:
  LatencyProxy(unsigned target_port, std::chrono::milliseconds round_trip);
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;
  ~LatencyProxy();

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  // When the connections accepted since the last call were, for telling
  // when a start opened its connections and how many.
  std::vector<std::chrono::steady_clock::time_point> take_connections();

  struct Connection;

 private:
  void accept_loop();

  unsigned m_target_port;
  std::chrono::milliseconds m_round_trip;
  int m_listener = -1;
  unsigned m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::mutex m_mutex;  // guards m_open and m_accepted
  std::vector<std::chrono::steady_clock::time_point> m_accepted;
  std::vector<std::unique_ptr<Connection>> m_open;
  std::thread m_acceptor;
};

}  // namespace brindlex::bench::window
