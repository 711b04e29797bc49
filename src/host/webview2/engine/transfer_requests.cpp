/*
 * Answers the transfer requests of a view from the tickets it shares with the rest of the program.
 * start() adds the filter, then the handler; each event then goes through serve(), which reads the
 * request, asks answer_transfer for the answer and passes it to send(). An answer that is not
 * ready holds the request open under a deferral, and its callback finishes the job later. A window
 * timer drops expired tickets and stops once none are left.
 */
#include "host/webview2/engine/transfer_requests.hpp"

#include <shlwapi.h>

#include <string>
#include <utility>

#include "base/wide_text.hpp"
#include "bridge/argument_upload.hpp"
#include "host/webview2/com/com_callback.hpp"
#include "host/webview2/engine/request_filter.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

constexpr const wchar_t* transfer_requests = L"brindlex-transfer://localhost/*";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The posted piece, read whole; a piece larger than the upload takes is
// cut there, and the upload refuses it for its size.
std::string read_body(IStream* stream) {
  std::string body;
  if (stream == nullptr) return body;
  char buffer[64 * 1024];
  ULONG got = 0;
  // The size is tested before each read, so the body can pass the limit by at most one buffer of
  // 65536 bytes. A body of exactly max_piece_bytes gets one more read, which tells a full piece
  // from one that is too large.
  while (body.size() <= ArgumentUpload::max_piece_bytes) {
    const HRESULT read = stream->Read(buffer, sizeof buffer, &got);
    if (FAILED(read) || got == 0) break;
    body.append(buffer, got);
    // S_FALSE means fewer bytes came than were asked for, so the stream is at its end; those bytes
    // have already been appended.
    if (read == S_FALSE) break;
  }
  return body;
}

// One stream, written from the answer's parts: the text is copied once.
ComPtr<IStream> body_stream(const TransferAnswer& answer) {
  ComPtr<IStream> stream(SHCreateMemStream(nullptr, 0));
  if (stream == nullptr) return nullptr;
  const auto write = [&](std::string_view part) {
    for (std::size_t done = 0; done < part.size();) {
      // IStream counts in 32-bit ULONGs while size() may be 64 bits wide, so a write takes at most
      // 1 GiB: 2.5 GiB would go as 1, 1 and 0.5. The loop moves on by what was really written, and
      // a write of nothing counts as a failure, or it would never end.
      const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(part.size() - done, ULONG{1} << 30));
      ULONG written = 0;
      if (FAILED(stream->Write(part.data() + done, chunk, &written)) || written == 0) return false;
      done += written;
    }
    return true;
  };
  if ((answer.byte_order_mark && !write(byte_order_mark)) || !write(answer.body)) return nullptr;
  const LARGE_INTEGER start{};
  // Writing leaves the position at the end of the stream. Without this rewind a reader would start
  // there and find an empty body.
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return nullptr;
  return stream;
}

}  // namespace

std::optional<TransferRequest> read_transfer_request(ICoreWebView2WebResourceRequest* request) {
  if (request == nullptr) return std::nullopt;
  auto address = engine_text([&](LPWSTR* out) { return request->get_Uri(out); });
  auto method = engine_text([&](LPWSTR* out) { return request->get_Method(out); });
  if (!address || !method) return std::nullopt;
  // Address and method are required; the origin and body stay empty when the request has no
  // headers object or no content.
  TransferRequest read{std::move(*address), std::move(*method), {}, {}};
  const auto headers =
      com_take<ICoreWebView2HttpRequestHeaders>([&](auto** out) { return request->get_Headers(out); });
  if (headers != nullptr) {
    // GetHeader fails when there is none: a request with no origin, which
    // no ticket takes.
    read.origin = engine_text([&](LPWSTR* out) { return headers->GetHeader(L"Origin", out); }).value_or("");
  }
  if (const auto content = com_take<IStream>([&](auto** out) { return request->get_Content(out); })) {
    read.body = read_body(content.get());
  }
  return read;
}

TransferRequests::TransferRequests(ICoreWebView2* view, ICoreWebView2Environment* environment,
                                   TransferTickets& tickets, HWND window)
    : m_view(com_share(view)), m_environment(com_share(environment)), m_tickets(tickets), m_window(window) {}

TransferRequests::~TransferRequests() {
  // The callback holds a bare pointer to this object and the tickets live elsewhere, so it is
  // taken back first; a later ticket would otherwise call into a destroyed object.
  m_tickets.on_first_ticket(nullptr);
  KillTimer(m_window, expiry_timer_id);
  if (!m_registered) return;
  m_view->remove_WebResourceRequested(m_token);
  remove_request_filter(m_view.get(), transfer_requests);
}

HRESULT TransferRequests::start() {
  const auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return serve(args); });
  // The filter comes first, and is taken off again if the handler cannot be added. A failed start
  // therefore leaves nothing behind for the destructor to undo.
  HRESULT result = add_request_filter(m_view.get(), transfer_requests);
  if (FAILED(result)) return result;
  result = m_view->add_WebResourceRequested(handler.get(), &m_token);
  if (FAILED(result)) {
    remove_request_filter(m_view.get(), transfer_requests);
    return result;
  }
  // Set only when both the filter and the handler are in place; the destructor relies on this
  // before it removes the two.
  m_registered = true;
  // While tickets wait, the expired ones are forgotten every second.
  m_tickets.on_first_ticket([this] { SetTimer(m_window, expiry_timer_id, 1000, nullptr); });
  return S_OK;
}

void TransferRequests::timer(UINT_PTR id) {
  if (id != expiry_timer_id) return;
  m_tickets.drop_expired();
  // The timer rests while no ticket waits; the callback given in start() sets it again.
  if (m_tickets.empty()) KillTimer(m_window, expiry_timer_id);
}

HRESULT TransferRequests::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
  if (args == nullptr) return E_POINTER;
  const auto request = com_take<ICoreWebView2WebResourceRequest>([&](auto** out) { return args->get_Request(out); });
  if (request == nullptr) return S_OK;
  // Every handler of the view hears every filtered request: the built-in
  // pages' are not ours, and their body is left unread.
  const auto address = engine_text([&](LPWSTR* out) { return request->get_Uri(out); });
  // Returning S_OK without setting a response leaves the request to the view's other handlers, or
  // to the engine's normal loading.
  if (!address || !transfer_path(*address)) return S_OK;
  const std::optional<TransferRequest> read = read_transfer_request(request.get());
  if (!read) return S_OK;

  // The answer of a completing piece comes later, perhaps even before
  // answer_transfer returns (the save failed at once): until the
  // deferral is taken it waits here.
  struct Pending {
    std::optional<TransferAnswer> early;
    ComPtr<ICoreWebView2Deferral> deferral;
  };
  // Shared by this call and the callback, because the callback may run after serve() has returned.
  auto pending = std::make_shared<Pending>();
  std::optional<TransferAnswer> now = answer_transfer(
      m_tickets, *read,
      [self = std::weak_ptr<TransferRequests*>(m_self), args = com_share(args), pending](TransferAnswer answer) {
        // No deferral yet means serve() is still on the stack: the answer is parked, and serve()
        // sends it itself below. Otherwise the handler has returned, and the answer must be sent
        // from here.
        if (pending->deferral == nullptr) {
          pending->early = std::move(answer);
          return;
        }
        // The weak pointer expires with this object, so a late answer is not sent through a dead
        // pointer. The deferral is completed either way, or the request would stay pending.
        if (const auto alive = self.lock()) (*alive)->send(args.get(), answer);
        pending->deferral->Complete();
      });
  // An answer given directly wins; failing that, one parked by the callback is used. Only when
  // there is neither is a deferral taken.
  if (!now) now = std::move(pending->early);
  if (now) {
    send(args, *now);
    return S_OK;
  }
  pending->deferral = com_take<ICoreWebView2Deferral>([&](auto** out) { return args->GetDeferral(out); });
  return S_OK;
}

void TransferRequests::send(ICoreWebView2WebResourceRequestedEventArgs* args, const TransferAnswer& answer) {
  const ComPtr<IStream> body = body_stream(answer);
  const std::wstring headers = wide_from_utf8(transfer_headers(answer));
  const auto response = com_take<ICoreWebView2WebResourceResponse>([&](auto** out) {
    const wchar_t* reason = answer.status == 200 ? L"OK" : L"Forbidden";
    return m_environment->CreateWebResourceResponse(body.get(), answer.status, reason, headers.c_str(), out);
  });
  // The response has to be set before the handler returns or the deferral completes, since the
  // engine reads it at that moment. Both paths in serve() keep this order.
  if (response != nullptr) args->put_Response(response.get());
}

}  // namespace brindlex::windows
