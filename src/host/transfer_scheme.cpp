/*
 * Answers a custom URI scheme through which pages fetch prepared replies and post the arguments of
 * calls. Each request redeems a ticket by its path, origin and method: a download is sent at once
 * from memory, while an upload receives a reader for its body and a function that answers later.
 * Tickets are dropped when the main view commits a load or loses its web process, and a timer
 * drops the expired ones. `serve_view` names the view whose requests may redeem tickets, so it has
 * to come before them.
 */
#include "host/transfer_scheme.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "base/file_reader.hpp"
#include "host/gobject_ptr.hpp"

namespace brindlex::host {
namespace {

// A reference that may be dropped on any thread but is always given back
// on the main one, where WebKit's objects live.
struct UnrefOnMainThread {
  GMainContext* main_context;
  // Releases at once when the calling thread can take the context, otherwise queues the release
  // there. A unique_ptr does not call its deleter for null, so an absent body needs no test.
  void operator()(gpointer object) const noexcept {
    g_main_context_invoke(
        main_context, +[](gpointer dropped) -> gboolean {
          g_object_unref(dropped);
          return G_SOURCE_REMOVE;
        },
        object);
  }
};
template <typename T>
using MainThreadRef = std::unique_ptr<T, UnrefOnMainThread>;

// `fetch(...).text()` drops one leading byte-order mark, as UTF-8 decoding
// does: one more in front keeps the file's own.
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// `length` must be the exact number of bytes in `body`. A null `origin` leaves out the
// cross-origin header.
void finish(WebKitURISchemeRequest* request, const char* origin, guint status, const char* type, GInputStream* body,
            gint64 length) {
  const auto response = adopt(webkit_uri_scheme_response_new(body, length));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Read across origins by the asking page only; refusals too, so that
  // it learns why.
  if (origin != nullptr) soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response takes ownership of `headers`, which is why they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_text(WebKitURISchemeRequest* request, const char* origin, guint status, std::string text) {
  // The bytes borrow this string's buffer instead of copying it, and delete the string when their
  // last reference goes. `bytes` holds one until this function ends, so the size can still be read
  // below.
  auto* kept = new std::string(std::move(text));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, kept);
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  finish(request, origin, status, "text/plain; charset=utf-8", stream.get(), static_cast<gint64>(kept->size()));
}

void send_download(WebKitURISchemeRequest* request, const char* origin, PreparedReply body) {
  const bool text = body.kind == PreparedReply::Kind::text_transfer;
  auto* kept = new std::string(std::move(body.text));
  // Counts the added mark: a text of 10 bytes is announced as 13, a JSON body of 10 stays 10.
  const auto length = static_cast<gint64>(kept->size() + (text ? 3 : 0));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, kept);
  const auto stream = adopt(g_memory_input_stream_new());
  // Added before the text because the stream gives its pieces back in the order they were added.
  // The mark is a constant, so it needs no free function.
  if (text) g_memory_input_stream_add_data(G_MEMORY_INPUT_STREAM(stream.get()), byte_order_mark, 3, nullptr);
  g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream.get()), bytes);
  finish(request, origin, 200, text ? "text/plain; charset=utf-8" : "application/json", stream.get(), length);
}

// Reads the body of a POST on the file queue, in its own thread.
ArgumentUpload::BodyReader body_reader(MainThreadRef<GInputStream> body) {
  return [body = std::move(body)](std::size_t limit) -> IoResult<std::string> {
    // A request without a body has no stream, and reads as empty text.
    if (!body) return std::string();
    return read_all(
        [stream = body.get()](std::span<char> into) -> IoResult<std::size_t> {
          g_autoptr(GError) error = nullptr;
          // May give fewer bytes than asked for; 0 is the end of the stream, and only a negative
          // count comes with an error.
          const gssize got = g_input_stream_read(stream, into.data(), into.size(), nullptr, &error);
          if (got < 0) return std::unexpected(std::string("Transfert impossible : ") + error->message);
          return static_cast<std::size_t>(got);
        },
        // Its length is not told: start at a few MiB and grow.
        std::size_t{4} << 20, limit);
  };
}

// Sends the call's answer as the POST's response, on the main thread.
ArgumentUpload::ReplyTo reply_to(MainThreadRef<WebKitURISchemeRequest> request, std::string origin) {
  // The closure owns the request and the origin's text, since the answer may come after `serve`
  // has returned.
  return [request = std::move(request), origin = std::move(origin)](std::string reply) {
    finish_with_text(request.get(), origin.c_str(), 200, std::move(reply));
  };
}

}  // namespace

// Must run on the main thread: the default context taken here is the one on which WebKit's objects
// are later released.
TransferScheme::TransferScheme(WebKitWebContext* context, TransferTickets& tickets)
    : m_tickets(tickets), m_main_context(g_main_context_ref_thread_default()) {
  const std::string scheme(transfer_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &TransferScheme::serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Lets pages of another origin fetch from the scheme; the next call keeps secure pages from
  // refusing it as mixed content.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  m_tickets.on_first_ticket([this] { watch_expiry(); });
}

TransferScheme::~TransferScheme() {
  // The tickets' callback and the timer both hold `this`, so both are ended before the object
  // goes.
  m_tickets.on_first_ticket(nullptr);
  if (m_expiry_source != 0) g_source_remove(m_expiry_source);
  g_main_context_unref(m_main_context);
}

void TransferScheme::serve_view(WebKitWebView* view) {
  m_view = view;
  m_page_changes = SignalConnection(
      view, g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                               // Tickets issued to the page being left must not be redeemed by its
                               // successor.
                               if (event == WEBKIT_LOAD_COMMITTED) static_cast<TransferScheme*>(self)->m_tickets.drop_all();
                             }),
                             this));
  // A web process that ends commits no load, so its tickets need a signal of their own.
  m_page_ends = SignalConnection(
      view, g_signal_connect(view, "web-process-terminated",
                             G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                               static_cast<TransferScheme*>(self)->m_tickets.drop_all();
                             }),
                             this));
}

void TransferScheme::watch_expiry() {
  // One timer is enough, however often the tickets ask for it.
  if (m_expiry_source != 0) return;
  m_expiry_source = g_timeout_add_seconds(
      1,
      +[](gpointer data) -> gboolean {
        auto& self = *static_cast<TransferScheme*>(data);
        self.m_tickets.drop_expired();
        if (!self.m_tickets.empty()) return G_SOURCE_CONTINUE;
        // Cleared before the source goes: otherwise the next first ticket would find a timer
        // seemingly running and start none, and the destructor would remove a source that no
        // longer exists.
        self.m_expiry_source = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

void TransferScheme::serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& self = *static_cast<TransferScheme*>(data);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  // Borrowed from the request's headers, hence the copy made for an upload's later answer.
  const char* origin = headers != nullptr ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  // Tickets are the main view's; a request from any other view is nobody's.
  auto redeemed = webkit_uri_scheme_request_get_web_view(request) == self.m_view
                      ? self.m_tickets.redeem(webkit_uri_scheme_request_get_path(request),
                                              origin != nullptr ? origin : "", method != nullptr ? method : "")
                      : std::unexpected(std::string(TransferTickets::unknown_text));
  // The refusal carries its reason as text, and the origin too, so that the asking page can read
  // it.
  if (!redeemed) return finish_with_text(request, origin, 403, std::move(redeemed.error()));

  if (auto* download = std::get_if<TransferTickets::Download>(&*redeemed)) {
    return send_download(request, origin, std::move(download->body));
  }
  auto& upload = std::get<TransferTickets::Upload>(*redeemed).upload;
  // The getter gives the body with a reference of its own, while the request is only lent to this
  // handler and needs one added. Both may be dropped on the file queue's thread, so both carry the
  // main context.
  upload->arrive(body_reader(MainThreadRef<GInputStream>(webkit_uri_scheme_request_get_http_body(request),
                                                         UnrefOnMainThread{self.m_main_context})),
                 reply_to(MainThreadRef<WebKitURISchemeRequest>(
                              static_cast<WebKitURISchemeRequest*>(g_object_ref(request)),
                              UnrefOnMainThread{self.m_main_context}),
                          origin != nullptr ? origin : ""));
}

}  // namespace brindlex::host
