#pragma once
// Web servers on loopback for the pages under test. Pages are HTML strings
// registered per test; pages report their findings with
//   fetch(<server>/report, {method: "POST", mode: "no-cors", body: JSON})
// and the test awaits those reports.

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/wait.hpp"

typedef struct _SoupServer SoupServer;
typedef struct _GIOStream GIOStream;

namespace brindlex::integration {

struct Report {
  std::string server;  // label of the server that received it
  std::string origin;  // the Origin header the browser sent with it
  nlohmann::json body;
};

// Reports from every server, in arrival order.
class ReportBox {
 public:
  void add(Report report) { m_reports.push_back(std::move(report)); }
  // The first report whose body has `"who": who`, removed from the box.
  // A report of a page script error ends the wait early and is returned.
  std::optional<Report> await(std::string_view who, const Deadline& deadline);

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

 private:
  static void handle(SoupServer*, void* message, const char* path, void* query, void* self);
  void hold(void* message, const Response& response);

  Host m_host;
  std::string m_label;
  ReportBox& m_reports;
  SoupServer* m_server = nullptr;
  bool m_https = false;
  unsigned m_port = 0;
  std::map<std::string, Response> m_pages;
  std::vector<GIOStream*> m_held;
  std::vector<PageRequest> m_requests;
};

}  // namespace brindlex::integration
