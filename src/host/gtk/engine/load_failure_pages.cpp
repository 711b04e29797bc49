/*
 * Puts the program's failure page in the window when a main load ends badly. Network and
 * certificate errors arrive as WebKit signals; HTTP errors are caught in on_decide_policy when the
 * response declares an empty body, or else in check_http_answer after the load. All of them go
 * through show, which counts repeats per address, files a page in the book and replaces the
 * current one. Answers that come late reach the object through a weak handle.
 */
#include "host/gtk/engine/load_failure_pages.hpp"

#include <libsoup/soup.h>

#include <memory>

#include "shell/failure_page.hpp"
#include "host/gtk/engine/page_replacement.hpp"

namespace brindlex::host {
namespace {

// The engine's codes as this program's core knows them.
static_assert(engine::io_cancelled == G_IO_ERROR_CANCELLED && engine::io_timed_out == G_IO_ERROR_TIMED_OUT &&
              engine::io_host_not_found == G_IO_ERROR_HOST_NOT_FOUND &&
              engine::io_host_unreachable == G_IO_ERROR_HOST_UNREACHABLE &&
              engine::io_network_unreachable == G_IO_ERROR_NETWORK_UNREACHABLE &&
              engine::io_connection_refused == G_IO_ERROR_CONNECTION_REFUSED &&
              engine::io_proxy_failed == G_IO_ERROR_PROXY_FAILED &&
              engine::io_connection_closed == G_IO_ERROR_CONNECTION_CLOSED);
static_assert(engine::network_unknown_protocol == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL &&
              engine::network_cancelled == WEBKIT_NETWORK_ERROR_CANCELLED &&
              engine::policy_interrupted_by_policy_change ==
                  WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
// These values are bits that can be combined: on_tls_failed passes on the whole set, not a single
// code.
static_assert(engine::certificate_unknown_ca == G_TLS_CERTIFICATE_UNKNOWN_CA &&
              engine::certificate_bad_identity == G_TLS_CERTIFICATE_BAD_IDENTITY &&
              engine::certificate_not_activated == G_TLS_CERTIFICATE_NOT_ACTIVATED &&
              engine::certificate_expired == G_TLS_CERTIFICATE_EXPIRED &&
              engine::certificate_revoked == G_TLS_CERTIFICATE_REVOKED &&
              engine::certificate_insecure == G_TLS_CERTIFICATE_INSECURE &&
              engine::certificate_generic_error == G_TLS_CERTIFICATE_GENERIC_ERROR);

// WebKit gives null before anything has been loaded; the empty string lets callers compare
// addresses without a check.
std::string current_uri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

// An HTTP error's body arrives after the load has finished.
struct BodyCheck {
  // Points to a cell that holds the object's address and dies with the object, so lock() fails
  // once the LoadFailurePages is gone.
  std::weak_ptr<LoadFailurePages*> pages;
  // A reference of its own, so that the view can still be asked for its address when the answer
  // comes.
  GObjectPtr<WebKitWebView> view;
  std::string address;
  int status;
  std::string reason_phrase;
};

}  // namespace

// The handlers get `this` as a bare pointer, so the object must stay at one address, and must live
// for as long as the view can emit these signals.
LoadFailurePages::LoadFailurePages(WebKitWebView* view, EventHub& events, FailurePageBook& book)
    : m_view(view), m_events(events), m_book(book), m_monitor(retain(g_network_monitor_get_default())) {
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  m_monitor_handler = g_signal_connect(m_monitor.get(), "network-changed", G_CALLBACK(on_network_changed), this);
}

// The default monitor is shared by the whole process and goes on emitting after this object has
// gone, so its handler has to be removed here.
LoadFailurePages::~LoadFailurePages() { g_signal_handler_disconnect(m_monitor.get(), m_monitor_handler); }

gboolean LoadFailurePages::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  // The error domain goes over as text, because quark numbers are handed out at run time and mean
  // nothing outside this process.
  const auto failure = load_failure_of({g_quark_to_string(error->domain), error->code, error->message});
  // FALSE leaves the error to WebKit's default handling; TRUE, below, keeps its stock error page
  // from appearing over ours.
  if (!failure) return FALSE;
  static_cast<LoadFailurePages*>(self)->show(*failure, uri != nullptr ? uri : "");
  return TRUE;
}

gboolean LoadFailurePages::on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags,
                                         gpointer self) {
  // The certificate is never accepted: no exception is ever added for it.
  static_cast<LoadFailurePages*>(self)->show(certificate_failure(flags), uri != nullptr ? uri : "");
  return TRUE;
}

void LoadFailurePages::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<LoadFailurePages*>(data);
  // WebKit reports a finished load after a failed one too. The flag that show sets keeps that
  // event from examining the answer of a load already dealt with; the next start clears it.
  if (event == WEBKIT_LOAD_STARTED) self.m_load_failed = false;
  if (event == WEBKIT_LOAD_FINISHED && !self.m_load_failed) self.check_http_answer();
}

// An HTTP error that says it has nothing to show is known before it
// would become the window's document: the failure page then takes the
// place of the page the window holds, leaving no empty page in its
// history. A body of unknown length is looked at once it has arrived.
gboolean LoadFailurePages::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // Errors in subframes, images or scripts must not replace the whole window.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  // Only a declared Content-Length of exactly 0 is settled here. Chunked answers, and those
  // without HTTP headers, go on loading and are judged by check_http_answer.
  if (headers == nullptr || soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH ||
      soup_message_headers_get_content_length(headers) != 0) {
    return FALSE;
  }
  const auto status = static_cast<int>(webkit_uri_response_get_status_code(response));
  const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
  const auto failure = empty_http_error(status, phrase != nullptr ? phrase : "", 0);
  if (!failure) return FALSE;
  const char* uri = webkit_uri_response_get_uri(response);
  webkit_policy_decision_ignore(decision);
  static_cast<LoadFailurePages*>(self)->show(*failure, uri != nullptr ? uri : "");
  return TRUE;
}

void LoadFailurePages::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
  // Losing the network emits nothing; only a change that leaves it available is worth telling the
  // page.
  if (available) static_cast<LoadFailurePages*>(self)->m_events.emit(network_changed_event, nullptr);
}

void LoadFailurePages::show(const LoadFailure& failure, const std::string& address) {
  m_load_failed = true;
  // Three failures of one address in a row give counts of 0, 1 and 2; a failure of another address
  // then starts again at 0.
  if (address == m_failing_address) {
    ++m_failures_in_a_row;
  } else {
    m_failing_address = address;
    m_failures_in_a_row = 0;
  }
  // The book returns the address under which it filed the page, and that is what the view is sent
  // to.
  replace_page(m_view, m_book.file(load_failure_page(failure, address, m_failures_in_a_row)));
}

// The page is there: the next failure starts counting afresh.
void LoadFailurePages::forget_failures() {
  // With the address cleared too, a later failure of the same address takes the other branch in
  // show and counts from 0.
  m_failing_address.clear();
  m_failures_in_a_row = 0;
}

void LoadFailurePages::check_http_answer() {
  const std::string address = current_uri(m_view);
  // The failure page finishes loading like any other. Without this return its own success would
  // reach forget_failures, and the count would never grow from one retry to the next.
  if (is_failure_page(address)) return;
  WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
  WebKitURIResponse* response = resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  const int status = response != nullptr ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
  // A load without a response has status 0 and counts as shown, as does anything below 400.
  if (status < 400) return forget_failures();
  const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
  // Handed to the callback as a raw pointer, which takes ownership there.
  auto* check = new BodyCheck{m_self, retain(m_view), address, status, phrase != nullptr ? phrase : ""};
  webkit_web_resource_get_data(
      resource, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Taken over first, so that each return below frees the check and its reference to the
        // view.
        const std::unique_ptr<BodyCheck> owned(static_cast<BodyCheck*>(data));
        gsize size = 0;
        g_autoptr(GError) error = nullptr;
        g_autofree guchar* body = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &size, &error);
        const auto pages = owned->pages.lock();
        // The window may have moved on meanwhile.
        if (!pages || error != nullptr || current_uri(owned->view.get()) != owned->address) return;
        // WebKit hands an empty body over as a single NUL byte.
        const bool empty = size == 0 || (size == 1 && body[0] == '\0');
        // A 500 with a lone NUL byte is judged with size 0, one with 20 bytes of text with size
        // 20. When no failure comes back, the server's own error page stays and the run of
        // failures ends.
        if (const auto failure = empty_http_error(owned->status, owned->reason_phrase, empty ? 0 : size)) {
          (*pages)->show(*failure, owned->address);
        } else {
          (*pages)->forget_failures();
        }
      },
      check);
}

}  // namespace brindlex::host
