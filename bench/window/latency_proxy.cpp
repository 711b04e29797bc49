/*
 * Accepts connections on a loopback port, opens a matching one to the target port for each, and
 * passes the bytes between the two through a pair of delayed queues. In each direction one thread
 * reads and stamps pieces with a due time while another waits for that time and sends, so a slow
 * send does not hold up the stamping. The acceptor thread creates connections and drops ended ones
 * when the next arrives; the destructor stops that thread first and then tears down what is left.
 */
#include "latency_proxy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <utility>

namespace brindlex::bench::window {

using Clock = std::chrono::steady_clock;

namespace {

// One direction of a connection: what was read, each piece with the
// moment it may go out. An empty piece stands for the end of the stream.
class DelayedPipe {
 public:
  DelayedPipe(int from, int to, Clock::time_point not_before, std::chrono::milliseconds delay)
      : m_from(from), m_to(to), m_not_before(not_before), m_delay(delay) {
    m_reader = std::thread([this] { read_loop(); });
    m_writer = std::thread([this] { write_loop(); });
  }
  DelayedPipe(const DelayedPipe&) = delete;
  DelayedPipe& operator=(const DelayedPipe&) = delete;
  // stop() wakes only the writer. The reader gets out of read() because the writer, on its way
  // out, shuts down the receiving side of m_from. A writer blocked in send() does not notice
  // stop(), so the owner has to shut the sockets down beforehand.
  ~DelayedPipe() {
    stop();
    m_reader.join();
    m_writer.join();
  }
  void stop() {
    {
      const std::lock_guard lock(m_mutex);
      m_stopped = true;
    }
    m_ready.notify_all();
  }
  bool finished() const { return m_finished.load(); }

 private:
  void read_loop() {
    std::string buffer(64 * 1024, '\0');
    for (;;) {
      const ssize_t got = ::read(m_from, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      const auto now = Clock::now();
      {
        const std::lock_guard lock(m_mutex);
        // With a 40 ms round trip, the upstream pipe has m_not_before at 40 ms and a delay of 20
        // ms: bytes read at 5 ms are due at 60, bytes read at 50 are due at 70. Due times never go
        // down, so the front piece is the next to leave. A read error is queued as the end of the
        // stream.
        m_pieces.push_back({std::max(now, m_not_before) + m_delay, got > 0 ? buffer.substr(0, got) : std::string()});
      }
      m_ready.notify_all();
      if (got <= 0) return;
    }
  }

  void write_loop() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      m_ready.wait(lock, [this] { return m_stopped || !m_pieces.empty(); });
      if (m_stopped) break;
      const Clock::time_point due = m_pieces.front().due;
      // Only a stop ends this wait early. A new piece wakes the thread too, but cannot be due
      // before the front one.
      if (m_ready.wait_until(lock, due, [this] { return m_stopped; })) break;
      std::string piece = std::move(m_pieces.front().bytes);
      m_pieces.pop_front();
      lock.unlock();
      // The end has waited out its delay like data, so it cannot overtake the bytes before it.
      if (piece.empty()) break;
      std::size_t sent = 0;
      while (sent < piece.size()) {
        const ssize_t done = ::send(m_to, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        sent += static_cast<std::size_t>(done);
      }
      if (sent < piece.size()) break;
    }
    // The other end learns of the end, or of a failure, as it would.
    ::shutdown(m_to, SHUT_WR);
    ::shutdown(m_from, SHUT_RD);
    m_finished = true;
  }

  struct Piece {
    Clock::time_point due;
    std::string bytes;
  };
  int m_from;
  int m_to;
  Clock::time_point m_not_before;
  std::chrono::milliseconds m_delay;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<Piece> m_pieces;
  bool m_stopped = false;
  std::atomic<bool> m_finished{false};
  std::thread m_reader;
  std::thread m_writer;
};

int connect_to(unsigned port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Nagle's algorithm could hold a small piece until earlier data is acknowledged, adding to the
// delay meant here.
void no_delay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

struct LatencyProxy::Connection {
  Connection(int client_fd, int server_fd, std::chrono::milliseconds round_trip)
      : client(client_fd),
        server(server_fd),
        // The client's first bytes leave once its handshake would have
        // been answered, one round trip after it began.
        upstream(client, server, Clock::now() + round_trip, round_trip / 2),
        downstream(server, client, Clock::now(), round_trip / 2) {}
  // Shutting both sockets down first releases threads blocked in read() or send(); the pipes'
  // destructors then join them.
  ~Connection() {
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    upstream.stop();
    downstream.stop();
  }
  bool finished() const { return upstream.finished() && downstream.finished(); }

  struct Socket {
    int fd;
    Socket(int descriptor) : fd(descriptor) {}
    ~Socket() { ::close(fd); }
    operator int() const { return fd; }
  };
  // The sockets must stay declared before the pipes: they are then closed last, when no thread can
  // still use a descriptor number the system may hand out again.
  Socket client;
  Socket server;
  DelayedPipe upstream;
  DelayedPipe downstream;
};

LatencyProxy::LatencyProxy(unsigned target_port, std::chrono::milliseconds round_trip)
    : m_target_port(target_port), m_round_trip(round_trip) {
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the kernel picks a free one and getsockname() tells which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, 64) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Closed by hand, since the destructor does not run when the constructor throws.
    if (m_listener >= 0) ::close(m_listener);
    throw std::runtime_error("cannot listen on loopback for the latency proxy");
  }
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { accept_loop(); });
}

LatencyProxy::~LatencyProxy() {
  m_stopping = true;
  ::shutdown(m_listener, SHUT_RDWR);
  // Joined before the listener is closed, because the acceptor still polls that descriptor.
  m_acceptor.join();
  ::close(m_listener);
  const std::lock_guard lock(m_mutex);
  m_open.clear();
}

std::vector<Clock::time_point> LatencyProxy::take_connections() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_accepted, {});
}

void LatencyProxy::accept_loop() {
  while (!m_stopping.load()) {
    pollfd waiting{m_listener, POLLIN, 0};
    // The timeout makes the loop look at m_stopping every 200 ms even when nobody connects.
    if (::poll(&waiting, 1, 200) <= 0) continue;
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int server = connect_to(m_target_port);
    if (server < 0) {
      ::close(client);
      continue;
    }
    no_delay(client);
    no_delay(server);
    const std::lock_guard lock(m_mutex);
    // Noted only after the target was reached, so a client turned away above is not counted.
    m_accepted.push_back(Clock::now());
    // Connections both of whose directions have ended are done with.
    std::erase_if(m_open, [](const std::unique_ptr<Connection>& open) { return open->finished(); });
    m_open.push_back(std::make_unique<Connection>(client, server, m_round_trip));
  }
}

}  // namespace brindlex::bench::window
