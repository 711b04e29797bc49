/*
 * Serves pages from memory over HTTP on a loopback port and collects what they report back.
 * serve() fills a map by path, and handle() answers GET and HEAD from it. A POST to /report
 * becomes an entry in the ReportBox, from which ReportBox::await() takes it out. libsoup calls
 * handle() from the GLib main context, so no request is answered until the caller lets that
 * context run.
 */
#include "harness/loopback_server.hpp"

#include <libsoup/soup.h>

#include <stdexcept>

namespace brindlex::integration {

std::optional<Report> ReportBox::await(std::string_view who, const Deadline& deadline) {
  std::optional<Report> found;
  iterate_until(
      [&] {
        for (auto it = m_reports.begin(); it != m_reports.end(); ++it) {
          const auto& body = it->body;
          // A script error ends the wait whoever was awaited, so a broken page shows at once
          // instead of as a timeout.
          if (body.is_object() && (body.value("who", "") == who || body.contains("script_error"))) {
            found = std::move(*it);
            // Taken out so that a later wait cannot match it again; the others stay in order. The
            // erase invalidates `it`, hence the return straight after.
            m_reports.erase(it);
            return true;
          }
        }
        return false;
      },
      deadline);
  return found;
}

LoopbackServer::LoopbackServer(Host host, std::string label, ReportBox& reports)
    : m_host(host), m_label(std::move(label)), m_reports(reports) {
  m_server = soup_server_new("server-header", "brindlex-integration", nullptr);
  // The null path makes this the handler for every path, so unknown ones reach handle() too and
  // get their 404 there.
  soup_server_add_handler(
      m_server, nullptr,
      [](SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query, gpointer self) {
        handle(server, message, path, query, self);
      },
      this, nullptr);
  GError* error = nullptr;
  const auto options = host == Host::ipv4 ? SOUP_SERVER_LISTEN_IPV4_ONLY : SoupServerListenOptions{};
  // Port 0 lets the system pick a free one; the number is read back from the server's URIs below.
  if (!soup_server_listen_local(m_server, 0, options, &error)) {
    const std::string text = error->message;
    g_error_free(error);
    // The destructor does not run when a constructor throws, so the server is released here.
    g_object_unref(m_server);
    throw std::runtime_error("cannot listen on loopback: " + text);
  }
  GSList* uris = soup_server_get_uris(m_server);
  m_port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackServer::~LoopbackServer() {
  soup_server_disconnect(m_server);
  g_object_unref(m_server);
}

std::string LoopbackServer::origin() const {
  return std::string(m_host == Host::ipv4 ? "http://127.0.0.1:" : "http://localhost:") + std::to_string(m_port);
}

void LoopbackServer::serve(const std::string& path, std::string body, std::string content_type) {
  m_pages[path] = Page{std::move(content_type), std::move(body)};
}

void LoopbackServer::handle(SoupServer*, void* raw_message, const char* path, void*, void* data) {
  auto& self = *static_cast<LoopbackServer*>(data);
  auto* message = static_cast<SoupServerMessage*>(raw_message);
  SoupMessageHeaders* request_headers = soup_server_message_get_request_headers(message);
  SoupMessageHeaders* response_headers = soup_server_message_get_response_headers(message);
  // Every run must fetch afresh: a cached page would hide a request.
  soup_message_headers_replace(response_headers, "Cache-Control", "no-store");
  const std::string method = soup_server_message_get_method(message);

  if (method == "POST" && std::string_view(path) == "/report") {
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    const char* origin = soup_message_headers_get_one(request_headers, "Origin");
    // A body that is not JSON is added as a discarded value instead of throwing;
    // ReportBox::await() passes over it, since it is no object.
    self.m_reports.add(Report{self.m_label, origin != nullptr ? origin : "",
                              nlohmann::json::parse(std::string_view(text != nullptr ? text : "", size), nullptr,
                                                    /*allow_exceptions=*/false)});
    g_bytes_unref(bytes);
    soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
    return;
  }

  const char* cookie = soup_message_headers_get_one(request_headers, "Cookie");
  // Noted before the lookup, so requests that end in 404 are on record as well; reports returned
  // above are not.
  self.m_requests.push_back(PageRequest{path, cookie != nullptr ? cookie : ""});
  const auto page = self.m_pages.find(path);
  if ((method != "GET" && method != "HEAD") || page == self.m_pages.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  // libsoup gets its own copy of the body, so serve() may replace the page while a response is
  // still going out.
  soup_server_message_set_response(message, page->second.content_type.c_str(), SOUP_MEMORY_COPY,
                                   page->second.body.data(), page->second.body.size());
}

}  // namespace brindlex::integration
