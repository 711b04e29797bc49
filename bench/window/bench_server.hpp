#pragma once
// The loopback HTTP server of the window benchmarks: serves the pages and
// takes the pages' reports (`POST /report`, a JSON body), stamping each
// with the time it arrived. Runs on the default GLib main context.

#include <libsoup/soup.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brindlex::bench::window {

struct Report {
  std::chrono::steady_clock::time_point received;
  nlohmann::json body;
};

class BenchServer {
 public:
  BenchServer();
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;
  ~BenchServer();

  // "http://127.0.0.1:<port>"
  const std::string& origin() const { return m_origin; }
  void serve(const std::string& path, std::string body, std::string content_type);

  // The oldest report not yet taken.
  std::optional<Report> take_report();
  // When `path` was first asked for since the last forget().
  std::optional<std::chrono::steady_clock::time_point> first_request(const std::string& path) const;
  // Drops the reports and requests seen so far: a new run begins.
  void forget() {
    m_reports.clear();
    m_requests.clear();
  }

 private:
  static void handle(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                     gpointer self);

  struct Page {
    std::string body;
    std::string content_type;
  };

  SoupServer* m_server = nullptr;
  std::string m_origin;
  std::map<std::string, Page> m_pages;
  std::deque<Report> m_reports;
  std::map<std::string, std::chrono::steady_clock::time_point> m_requests;  // first of each path
};

// Runs the default main context until `done` holds or `timeout` passes;
// tells which.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace brindlex::bench::window
