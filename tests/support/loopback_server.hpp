#pragma once
// Web servers on loopback for the pages of window tests and benchmarks.
// Pages are bodies registered per path; pages report their findings with
//   fetch(<server>/report, {method: "POST", mode: "no-cors", body: JSON})
// and the caller awaits or takes those reports. Requests and reports are
// stamped with the moment they arrived, for timing from outside.

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/deadline.hpp"
#include "support/g_owned.hpp"

typedef struct _SoupServer SoupServer;
typedef struct _GIOStream GIOStream;

namespace brindlex::support {

struct Report {
  std::string server;  // label of the server that received it
  std::string origin;  // the Origin header the browser sent with it
  nlohmann::json body;  // discarded (is_discarded()) when it was no JSON
  std::chrono::steady_clock::time_point received{};
};

// Reports from every server, in arrival order.
class ReportBox {
 public:
  void add(Report report) { m_reports.push_back(std::move(report)); }
  // The first report whose body has `"who": who`, removed from the box.
  // A report of a page script error ends the wait early and is returned.
  std::optional<Report> await(std::string_view who, const Deadline& deadline);
  // The oldest report, whoever sent it, removed from the box.
  std::optional<Report> take();
  void clear() { m_reports.clear(); }

 private:
  std::deque<Report> m_reports;
};

// What a server answers for a path.
struct Response {
  unsigned status = 200;
  std::string body{};
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers{};
  // When set, the whole length is announced but only this many bytes of
  // the body go out; the connection then stays open until drop_held().
  std::optional<std::size_t> hold_after{};
  // The connection is closed before any answer.
  bool cut_off = false;
  // Nothing at all is answered, not even the status line, until
  // drop_held(): a server slow to answer.
  bool unanswered = false;
};

struct ServerOptions {
  unsigned port = 0;                    // 0: any free port
  std::filesystem::path certificate{};  // PEM certificate and key: https
};

struct PageRequest {
  std::string path;
  std::string cookie;  // the Cookie header, empty when none was sent
  std::chrono::steady_clock::time_point received{};
};

class LoopbackServer {
 public:
  enum class Host {
    ipv4,       // http://127.0.0.1:<port>, IPv4 only
    localhost,  // http://localhost:<port>, on 127.0.0.1 and ::1 alike
  };

  LoopbackServer(Host host, std::string label, ReportBox& reports, ServerOptions options = {});
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  std::string origin() const;  // without a trailing slash
  unsigned port() const { return m_port; }
  std::string url(std::string_view path) const { return origin() + std::string(path); }

  void serve(const std::string& path, std::string body, std::string content_type = "text/html; charset=utf-8");
  void respond(const std::string& path, Response response);
  // Answers held back by Response::hold_after or unanswered, still open.
  std::size_t held() const { return m_held.size(); }
  // Closes their connections, as a server that goes away half-way.
  void drop_held();
  // Every request for something else than /report, in arrival order.
  const std::vector<PageRequest>& requests() const { return m_requests; }
  // When `path` was first asked for since the last forget_requests().
  std::optional<std::chrono::steady_clock::time_point> first_request(std::string_view path) const;
  // A new run begins: the requests seen so far are dropped.
  void forget_requests() { m_requests.clear(); }

 private:
  static void handle(SoupServer*, void* message, const char* path, void* query, void* self);
  void hold(void* message, const Response& response);

  Host m_host;
  std::string m_label;
  ReportBox& m_reports;
  GOwned<SoupServer> m_server;
  bool m_https = false;
  unsigned m_port = 0;
  std::map<std::string, Response> m_pages;
  std::vector<GOwned<GIOStream>> m_held;
  std::vector<PageRequest> m_requests;
};

}  // namespace brindlex::support
