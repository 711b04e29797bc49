/*
 * Answers HTTP or HTTPS requests on loopback from a table of registered responses. libsoup calls
 * handle() from the main context, so a request is answered only while somebody iterates it, as
 * ReportBox::await() does. A POST to /report becomes an entry in the shared report box; any other
 * request is recorded and then looked up by path. Responses meant to stall take the connection
 * away from libsoup and keep it in m_held until drop_held() or the destructor closes it.
 */
#include "support/loopback_server.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>

namespace brindlex::support {

std::optional<Report> ReportBox::await(std::string_view who, const Deadline& deadline) {
  std::optional<Report> found;
  iterate_until(
      [&] {
        // Scans from the oldest report at each wake-up; reports from others stay in the box in
        // their order.
        for (auto it = m_reports.begin(); it != m_reports.end(); ++it) {
          const auto& body = it->body;
          // value() throws on anything but an object, so text that was no JSON is passed over and
          // stays for take() or clear().
          if (body.is_object() && (body.value("who", "") == who || body.contains("script_error"))) {
            found = std::move(*it);
            m_reports.erase(it);
            return true;
          }
        }
        return false;
      },
      deadline);
  return found;
}

// Does not run the main context: only what has already arrived is found.
std::optional<Report> ReportBox::take() {
  if (m_reports.empty()) return std::nullopt;
  Report report = std::move(m_reports.front());
  m_reports.pop_front();
  return report;
}

LoopbackServer::LoopbackServer(Host host, std::string label, ReportBox& reports, ServerOptions options)
    : m_host(host), m_label(std::move(label)), m_reports(reports), m_https(!options.certificate.empty()) {
  g_autoptr(GTlsCertificate) certificate = nullptr;
  if (m_https) {
    g_autoptr(GError) error = nullptr;
    certificate = g_tls_certificate_new_from_file(options.certificate.c_str(), &error);
    if (certificate == nullptr) throw std::runtime_error(std::string("unreadable certificate: ") + error->message);
  }
  m_server.reset(soup_server_new("server-header", "brindlex-loopback", "tls-certificate", certificate, nullptr));
  // No path makes this the handler for all of them. It gets a bare `this`, so the server object
  // must stay where it is, and the report box must outlive it.
  soup_server_add_handler(
      m_server.get(), nullptr,
      [](SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query, gpointer self) {
        handle(server, message, path, query, self);
      },
      this, nullptr);
  g_autoptr(GError) error = nullptr;
  // No option at all means both IPv4 and IPv6.
  auto listen = host == Host::ipv4 ? SOUP_SERVER_LISTEN_IPV4_ONLY : SoupServerListenOptions{};
  if (m_https) listen = static_cast<SoupServerListenOptions>(listen | SOUP_SERVER_LISTEN_HTTPS);
  if (!soup_server_listen_local(m_server.get(), options.port, listen, &error)) {
    throw std::runtime_error(std::string("cannot listen on loopback: ") + error->message);
  }
  // With port 0 the system chose the port, so the real one is read back from the listening
  // address.
  GSList* uris = soup_server_get_uris(m_server.get());
  m_port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackServer::~LoopbackServer() {
  // Connections taken from libsoup are no longer closed by its disconnect.
  drop_held();
  soup_server_disconnect(m_server.get());
}

std::string LoopbackServer::origin() const {
  return std::string(m_https ? "https" : "http") + (m_host == Host::ipv4 ? "://127.0.0.1:" : "://localhost:") +
         std::to_string(m_port);
}

void LoopbackServer::serve(const std::string& path, std::string body, std::string content_type) {
  respond(path, Response{.body = std::move(body), .content_type = std::move(content_type)});
}

void LoopbackServer::respond(const std::string& path, Response response) { m_pages[path] = std::move(response); }

void LoopbackServer::drop_held() {
  for (const auto& stream : m_held) g_io_stream_close(stream.get(), nullptr, nullptr);
  m_held.clear();
}

std::optional<std::chrono::steady_clock::time_point> LoopbackServer::first_request(std::string_view path) const {
  // Requests are kept in arrival order, so the first match is the earliest.
  const auto found = std::ranges::find(m_requests, path, &PageRequest::path);
  if (found == m_requests.end()) return std::nullopt;
  return found->received;
}

// Writes the answer by hand on the connection taken from the server, so
// that it can stop half-way.
void LoopbackServer::hold(void* raw_message, const Response& response) {
  auto* message = static_cast<SoupServerMessage*>(raw_message);
  // The headers are written here because libsoup no longer sends any for a stolen connection. A
  // body of 1000 bytes with hold_after 100 announces 1000 and sends 100, so the client goes on
  // waiting for 900. A hold_after beyond the body sends all of it.
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     soup_status_get_phrase(response.status) + "\r\nContent-Type: " + response.content_type +
                     "\r\nContent-Length: " + std::to_string(response.body.size()) +
                     "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n" + response.body.substr(0, *response.hold_after);
  GOwned<GIOStream> stream(soup_server_message_steal_connection(message));
  GOutputStream* out = g_io_stream_get_output_stream(stream.get());
  g_output_stream_write_all(out, head.data(), head.size(), nullptr, nullptr, nullptr);
  g_output_stream_flush(out, nullptr, nullptr);
  m_held.push_back(std::move(stream));
}

void LoopbackServer::handle(SoupServer*, void* raw_message, const char* path, void*, void* data) {
  // Taken first, so that the work below does not count in the timings.
  const auto received = std::chrono::steady_clock::now();
  auto& self = *static_cast<LoopbackServer*>(data);
  auto* message = static_cast<SoupServerMessage*>(raw_message);
  SoupMessageHeaders* request_headers = soup_server_message_get_request_headers(message);
  SoupMessageHeaders* response_headers = soup_server_message_get_response_headers(message);
  // Every run must fetch afresh: a cached page would hide a request, and a
  // benchmark would time the cache.
  soup_message_headers_replace(response_headers, "Cache-Control", "no-store");
  const std::string method = soup_server_message_get_method(message);

  if (method == "POST" && std::string_view(path) == "/report") {
    g_autoptr(GBytes) bytes = soup_message_body_flatten(soup_server_message_get_request_body(message));
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    const char* origin = soup_message_headers_get_one(request_headers, "Origin");
    // With exceptions off, bad JSON becomes a discarded value; a throw would have to cross
    // libsoup's C frames.
    self.m_reports.add(Report{self.m_label, origin != nullptr ? origin : "",
                              nlohmann::json::parse(std::string_view(text != nullptr ? text : "", size), nullptr,
                                                    /*allow_exceptions=*/false),
                              received});
    soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
    return;
  }

  const char* cookie = soup_message_headers_get_one(request_headers, "Cookie");
  // Recorded before the lookup, so requests that end in 404 are listed too.
  self.m_requests.push_back(PageRequest{path, cookie != nullptr ? cookie : "", received});
  const auto page = self.m_pages.find(path);
  if ((method != "GET" && method != "HEAD") || page == self.m_pages.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  const Response& response = page->second;
  // The order decides when several are set: cut_off wins over unanswered, and that over
  // hold_after.
  if (response.cut_off) {
    GOwned<GIOStream> stream(soup_server_message_steal_connection(message));
    g_io_stream_close(stream.get(), nullptr, nullptr);
    return;
  }
  if (response.unanswered) {
    self.m_held.emplace_back(soup_server_message_steal_connection(message));
    return;
  }
  if (response.hold_after) return self.hold(message, response);
  soup_server_message_set_status(message, response.status, nullptr);
  // Replacing lets a page set its own Cache-Control instead of the no-store above.
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_replace(response_headers, name.c_str(), value.c_str());
  }
  // Copied, because respond() may replace the page before libsoup has sent the bytes.
  soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_COPY, response.body.data(),
                                   response.body.size());
}

}  // namespace brindlex::support
