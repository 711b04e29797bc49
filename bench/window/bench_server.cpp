/*
 * Serves pages from memory on loopback and records what the pages ask for and report. Requests are
 * handled in a callback that runs while the main context is iterated, so a caller registers its
 * pages, starts a load, then waits in iterate_until for a report or a first request to show up.
 * The callback and the accessors share the page, report and request containers without a lock, so
 * they belong on the thread that runs the context.
 */
#include "bench_server.hpp"

#include <stdexcept>

namespace brindlex::bench::window {

BenchServer::BenchServer() {
  m_server = soup_server_new("server-header", "window-bench", nullptr);
  // The null path makes this the handler for every path. It keeps a bare pointer to this object,
  // which therefore must stay at its address.
  soup_server_add_handler(m_server, nullptr, &BenchServer::handle, this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port, which is read back below to form the origin. The
  // destructor does not run when a constructor throws, so the failure path releases the server
  // itself.
  if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    const std::string text = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    g_object_unref(m_server);
    throw std::runtime_error("cannot listen on loopback: " + text);
  }
  GSList* uris = soup_server_get_uris(m_server);
  const int port = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, [](gpointer uri) { g_uri_unref(static_cast<GUri*>(uri)); });
  m_origin = "http://127.0.0.1:" + std::to_string(port);
}

BenchServer::~BenchServer() {
  soup_server_disconnect(m_server);
  g_object_unref(m_server);
}

// The path needs its leading slash and no query string, since the handler looks pages up by the
// bare path. Serving a path again replaces its page.
void BenchServer::serve(const std::string& path, std::string body, std::string content_type) {
  m_pages[path] = Page{std::move(body), std::move(content_type)};
}

std::optional<Report> BenchServer::take_report() {
  if (m_reports.empty()) return std::nullopt;
  Report report = std::move(m_reports.front());
  m_reports.pop_front();
  return report;
}

std::optional<std::chrono::steady_clock::time_point> BenchServer::first_request(const std::string& path) const {
  const auto found = m_requests.find(path);
  if (found == m_requests.end()) return std::nullopt;
  return found->second;
}

void BenchServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
  // Taken before anything else, so that parsing a report does not add to the measured time.
  const auto received = std::chrono::steady_clock::now();
  auto& server = *static_cast<BenchServer*>(self);
  const std::string method = soup_server_message_get_method(message);
  // emplace leaves an existing entry alone, so the first request for a path keeps its time. Paths
  // that end in 404 are recorded too.
  server.m_requests.emplace(path, received);
  // Nothing may come from a cache: every run must fetch what it measures.
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control", "no-store");

  if (method == "POST" && std::string_view(path) == "/report") {
    SoupMessageBody* request = soup_server_message_get_request_body(message);
    GBytes* bytes = soup_message_body_flatten(request);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // With exceptions turned off, malformed JSON gives a discarded value instead of throwing
    // through the C library's frames. It then becomes an error report, so a waiting caller still
    // receives something.
    auto body = nlohmann::json::parse(data, data + size, nullptr, false);
    g_bytes_unref(bytes);
    if (body.is_discarded()) body = nlohmann::json{{"kind", "error"}, {"message", "unreadable report"}};
    server.m_reports.push_back(Report{received, std::move(body)});
    soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
    return;
  }

  const auto page = server.m_pages.find(path);
  if (method != "GET" || page == server.m_pages.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  // The body is copied because it is sent after this handler returns, when serve() may already
  // have replaced the page.
  soup_server_message_set_response(message, page->second.content_type.c_str(), SOUP_MEMORY_COPY,
                                   page->second.body.data(), page->second.body.size());
}

bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Wakes the blocking iteration now and then so that the deadline holds
  // even when nothing else happens.
  const guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  // Tested before the first iteration, so a condition that already holds succeeds even with a zero
  // timeout.
  bool met = done();
  while (!met && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    met = done();
  }
  // The timer keeps itself alive, so without this each call would leave another one firing every
  // 20 ms.
  g_source_remove(tick);
  return met;
}

}  // namespace brindlex::bench::window
