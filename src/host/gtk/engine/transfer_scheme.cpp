#include "host/gtk/engine/transfer_scheme.hpp"

#include <libsoup/soup.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/file_reader.hpp"
#include "base/memory_pages.hpp"
#include "bridge/wire_format.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/bridge/script_bridge.hpp"

namespace brindlex::host {
namespace {

// A reference that may be dropped on any thread but is always given back
// on the main one, where WebKit's objects live.
struct UnrefOnMainThread {
  GMainContext* main_context;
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
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_text(WebKitURISchemeRequest* request, const char* origin, guint status, std::string text) {
  auto* kept = new std::string(std::move(text));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, kept);
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  finish(request, origin, status, "text/plain; charset=utf-8", stream.get(), static_cast<gint64>(kept->size()));
}

void send_download(WebKitURISchemeRequest* request, const char* origin, PreparedReply body) {
  const bool text = body.kind == PreparedReply::Kind::text_transfer;
  auto* kept = new std::string(std::move(body.text));
  const auto length = static_cast<gint64>(kept->size() + (text ? 3 : 0));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, kept);
  const auto stream = adopt(g_memory_input_stream_new());
  if (text) g_memory_input_stream_add_data(G_MEMORY_INPUT_STREAM(stream.get()), byte_order_mark, 3, nullptr);
  g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream.get()), bytes);
  finish(request, origin, 200, text ? "text/plain; charset=utf-8" : "application/json", stream.get(), length);
}

// A string value for text already known to be whole UTF-8 without NUL (a
// pushable reply, cut between characters): GLib's own check of it would
// be the main thread's largest cost per piece after the engine's.
GVariant* trusted_string(std::string_view text) {
  auto* copy = static_cast<char*>(g_malloc(text.size() + 1));
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  g_autoptr(GBytes) bytes = g_bytes_new_take(copy, text.size() + 1);
  return g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
}

// The body of a posted piece: about a megabyte, read at once.
IoResult<std::string> read_body(WebKitURISchemeRequest* request) {
  const auto body = adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!body) return std::string();
  return read_all(
      [stream = body.get()](std::span<char> into) -> IoResult<std::size_t> {
        g_autoptr(GError) error = nullptr;
        const gssize got = g_input_stream_read(stream, into.data(), into.size(), nullptr, &error);
        if (got < 0) return std::unexpected(std::string("Transfert impossible : ") + error->message);
        return static_cast<std::size_t>(got);
      },
      std::size_t{1} << 20, ArgumentUpload::max_piece_bytes);
}

// Which piece a POST carries: ?piece=<index>&of=<count>&units=<length of
// the whole text in UTF-16 units>. A POST without them is the whole text.
struct PieceInfo {
  std::size_t index = 0;
  std::size_t count = 1;
  std::size_t units = 0;
};

PieceInfo piece_info(WebKitURISchemeRequest* request) {
  PieceInfo info;
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  const char* query = uri != nullptr ? g_uri_get_query(uri) : nullptr;
  if (query == nullptr) return info;
  g_autoptr(GHashTable) params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
  const auto number = [&](const char* name, std::size_t fallback) -> std::size_t {
    const auto* text = params != nullptr ? static_cast<const char*>(g_hash_table_lookup(params, name)) : nullptr;
    if (text == nullptr) return fallback;
    std::size_t value = 0;
    const std::string_view digits(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Nonsense gives a count of 0, which the upload refuses.
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
  };
  info.index = number("piece", 0);
  info.count = number("of", 1);
  info.units = number("units", 0);
  return info;
}

// Sends the call's answer as the POST's response, on the main thread.
ArgumentUpload::ReplyTo reply_to(MainThreadRef<WebKitURISchemeRequest> request, std::string origin) {
  return [request = std::move(request), origin = std::move(origin)](std::string reply) {
    finish_with_text(request.get(), origin.c_str(), 200, std::move(reply));
  };
}

}  // namespace

TransferScheme::TransferScheme(WebKitWebContext* context, TransferTickets& tickets)
    : m_tickets(tickets), m_main_context(g_main_context_ref_thread_default()) {
  const std::string scheme(transfer_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &TransferScheme::serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  m_tickets.on_first_ticket([this] { watch_expiry(); });
}

TransferScheme::~TransferScheme() {
  m_tickets.on_first_ticket(nullptr);
  if (m_expiry_source != 0) g_source_remove(m_expiry_source);
  g_main_context_unref(m_main_context);
}

void TransferScheme::serve_view(WebKitWebView* view) {
  m_view = view;
  m_page_departures = PageDepartureWatch(view, [this] { page_gone(); });
}

void TransferScheme::watch_expiry() {
  if (m_expiry_source != 0) return;
  m_expiry_source = g_timeout_add_seconds(
      1,
      +[](gpointer data) -> gboolean {
        auto& self = *static_cast<TransferScheme*>(data);
        self.m_tickets.drop_expired();
        if (!self.m_tickets.empty()) return G_SOURCE_CONTINUE;
        self.m_expiry_source = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

void TransferScheme::serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& self = *static_cast<TransferScheme*>(data);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers != nullptr ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  // Tickets are the main view's; a request from any other view is nobody's.
  auto redeemed = webkit_uri_scheme_request_get_web_view(request) == self.m_view
                      ? self.m_tickets.redeem(webkit_uri_scheme_request_get_path(request),
                                              origin != nullptr ? origin : "", method != nullptr ? method : "")
                      : std::unexpected(std::string(TransferTickets::unknown_text));
  if (!redeemed) return finish_with_text(request, origin, 403, std::move(redeemed.error()));

  if (auto* download = std::get_if<TransferTickets::Download>(&*redeemed)) {
    return send_download(request, origin, std::move(download->body));
  }
  auto& upload = std::get<TransferTickets::Upload>(*redeemed).upload;
  auto body = read_body(request);
  if (!body) return finish_with_text(request, origin, 403, std::move(body.error()));
  const PieceInfo piece = piece_info(request);
  auto added = upload->add_piece(piece.index, piece.count, *body, piece.units,
                                 reply_to(MainThreadRef<WebKitURISchemeRequest>(
                                              static_cast<WebKitURISchemeRequest*>(g_object_ref(request)),
                                              UnrefOnMainThread{self.m_main_context}),
                                          origin != nullptr ? origin : ""));
  if (!added) return finish_with_text(request, origin, 403, std::move(added.error()));
  // The piece that completes the text is answered with the call's answer,
  // once the work is done; the others at once, with nothing.
  if (!*added) finish_with_text(request, origin, 200, std::string());
}

struct TransferScheme::Push {
  TransferScheme& scheme;
  unsigned page_generation;
  std::string address;
  PreparedReply body;
  std::vector<std::string_view> pieces;
  std::size_t next = 0;
};

void TransferScheme::push(const std::string& address) {
  // The ticket is redeemed for the document the window holds now, which
  // must be of the origin it was issued to.
  const auto document = m_view != nullptr ? committed_top_origin(m_view) : std::nullopt;
  auto redeemed = m_tickets.redeem(address.substr(transfer_root.size() - 1), document ? serialized_origin(*document) : "",
                                   "GET");
  if (!redeemed) return fail_push(address, redeemed.error());
  auto* job = new Push{*this, m_page_generation, address,
                       std::move(std::get<TransferTickets::Download>(*redeemed).body), {}};
  job->pieces = transfer_pieces(job->body.text, transfer_piece_size);
  // A piece a turn, after the window's own work: it stays responsive.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &TransferScheme::push_piece, job,
                  [](gpointer done) { delete static_cast<Push*>(done); });
}

// The page was told the result would come: it is told now that it will
// not, so that its call settles.
void TransferScheme::fail_push(const std::string& address, const std::string& reason) {
  if (m_view == nullptr) return;
  std::string reply;
  encode_reply(reply, command_failure(reason));
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "address", g_variant_new_string(address.c_str()));
  g_variant_dict_insert_value(&arguments, "reply", g_variant_new_string(reply.c_str()));
  g_variant_dict_insert_value(&arguments, "generation", g_variant_new_uint32(m_page_generation));
  constexpr const char* body = "window.__brindlexPushFailed(address, reply, generation);";
  webkit_web_view_call_async_javascript_function(m_view, body, -1, g_variant_dict_end(&arguments), bridge_world_name,
                                                 nullptr, nullptr, nullptr, nullptr);
}

gboolean TransferScheme::push_piece(gpointer data) {
  auto& job = *static_cast<Push*>(data);
  // The document it was for has gone.
  if (job.page_generation != job.scheme.m_page_generation || job.scheme.m_view == nullptr) return G_SOURCE_REMOVE;
  const std::string_view piece = job.pieces.empty() ? std::string_view() : job.pieces[job.next];
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "address", g_variant_new_string(job.address.c_str()));
  g_variant_dict_insert_value(&arguments, "index", g_variant_new_int32(static_cast<gint32>(job.next)));
  g_variant_dict_insert_value(&arguments, "count",
                              g_variant_new_int32(static_cast<gint32>(std::max<std::size_t>(job.pieces.size(), 1))));
  g_variant_dict_insert_value(&arguments, "text", trusted_string(piece));
  g_variant_dict_insert_value(&arguments, "generation", g_variant_new_uint32(job.page_generation));
  constexpr const char* body = "window.__brindlexPiece(address, index, count, text, generation);";
  webkit_web_view_call_async_javascript_function(job.scheme.m_view, body, -1, g_variant_dict_end(&arguments),
                                                 bridge_world_name, nullptr, nullptr, nullptr, nullptr);
  // What has gone is given back at once, not when the whole has.
  release_pages(job.body.text.data(), piece.data() + piece.size());
  return ++job.next < job.pieces.size() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void TransferScheme::page_gone() {
  ++m_page_generation;
  // The new document learns which it is: what is pushed for another one,
  // the script checks in the document itself and drops.
  if (m_view != nullptr) {
    const std::string told = "window.__brindlexDocumentGeneration && window.__brindlexDocumentGeneration(" +
                             std::to_string(m_page_generation) + ");";
    webkit_web_view_evaluate_javascript(m_view, told.c_str(), static_cast<gssize>(told.size()), bridge_world_name,
                                        nullptr, nullptr, nullptr, nullptr);
  }
  if (m_tickets.drop_all() > 0 && m_on_saves_lost) m_on_saves_lost();
}

}  // namespace brindlex::host
