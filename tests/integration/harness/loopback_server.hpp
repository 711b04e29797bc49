#pragma once
// Web servers on loopback for the pages under test. Pages are HTML strings
// registered per test; pages report their findings with
//   fetch(<server>/report, {method: "POST", mode: "no-cors", body: JSON})
// and the test awaits those reports.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/wait.hpp"

typedef struct _SoupServer SoupServer;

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

  LoopbackServer(Host host, std::string label, ReportBox& reports);
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  std::string origin() const;  // without a trailing slash
  std::string url(std::string_view path) const { return origin() + std::string(path); }

  void serve(const std::string& path, std::string body, std::string content_type = "text/html; charset=utf-8");
  // Every request for something else than /report, in arrival order.
  const std::vector<PageRequest>& requests() const { return m_requests; }

 private:
  struct Page {
    std::string content_type;
    std::string body;
  };
  static void handle(SoupServer*, void* message, const char* path, void* query, void* self);

  Host m_host;
  std::string m_label;
  ReportBox& m_reports;
  SoupServer* m_server = nullptr;
  unsigned m_port = 0;
  std::map<std::string, Page> m_pages;
  std::vector<PageRequest> m_requests;
};

}  // namespace brindlex::integration
