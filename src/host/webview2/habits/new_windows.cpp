#include "host/webview2/habits/new_windows.hpp"

#include <shellapi.h>

#include "base/wide_text.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/frame_tree.hpp"
#include "host/webview2/com/interface_id.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

// Deep enough for any real page; a longer chain is not believed.
constexpr int max_frame_depth = 32;

std::optional<std::string> source_of(ICoreWebView2FrameInfo* frame) {
  return engine_text([&](LPWSTR* out) { return frame->get_Source(out); });
}

}  // namespace

std::optional<OpenerReading> read_opener(ICoreWebView2FrameInfo* frame) {
  if (frame == nullptr) return std::nullopt;
  const auto own = source_of(frame);
  if (!own) return std::nullopt;
  OpenerReading reading{document_origin(*own), {}};
  ComPtr<ICoreWebView2FrameInfo> current = com_share(frame);
  for (int depth = 0;; ++depth) {
    const auto nested = com_query<ICoreWebView2FrameInfo2>(current.get());
    // Without the frame's parent, it cannot be told from the top.
    if (nested == nullptr || depth == max_frame_depth) return std::nullopt;
    ICoreWebView2FrameInfo* raw_parent = nullptr;
    if (FAILED(nested->get_ParentFrameInfo(&raw_parent))) return std::nullopt;
    ComPtr<ICoreWebView2FrameInfo> parent(raw_parent);
    if (parent == nullptr) return reading;
    const auto address = source_of(parent.get());
    reading.ancestors.push_back(address ? document_origin(*address) : "null");
    current = std::move(parent);
  }
}

PageClass opener_class(const std::optional<OpenerReading>& opener, const std::optional<Origin>& committed_top,
                       const std::optional<Origin>& trusted) {
  if (!opener) return PageClass::other;
  return classify_caller(CallerFrame{opener->origin, opener->ancestors}, committed_top, trusted);
}

HRESULT handle_new_window(ICoreWebView2NewWindowRequestedEventArgs* args, const std::optional<Origin>& committed_top,
                          const std::optional<Origin>& trusted, const std::function<void(std::string)>& launch) {
  if (args == nullptr) return E_POINTER;
  std::optional<OpenerReading> opener;
  if (const auto with_frame = com_query<ICoreWebView2NewWindowRequestedEventArgs3>(args)) {
    ICoreWebView2FrameInfo* raw = nullptr;
    if (SUCCEEDED(with_frame->get_OriginalSourceFrameInfo(&raw))) {
      const ComPtr<ICoreWebView2FrameInfo> frame(raw);
      opener = read_opener(frame.get());
    }
  }
  BOOL user = FALSE;
  args->get_IsUserInitiated(&user);
  const std::string address = engine_text([&](LPWSTR* out) { return args->get_Uri(out); }).value_or("");

  // Links with a new-window target are the link hand-off's, which the
  // page's script takes before the engine sees them: what comes here was
  // asked by script, or slipped past it.
  const PopupOutcome outcome = decide_popup(
      PopupRequest{opener_class(opener, committed_top, trusted), user == TRUE, true, address});
  switch (outcome) {
    case PopupOutcome::in_app_window:
      // Left to the engine, which opens its own window.
      return S_OK;
    case PopupOutcome::desktop_handler:
      args->put_Handled(TRUE);
      if (is_in_open_url_scope(address) && launch) launch(address);
      return S_OK;
    case PopupOutcome::blocked:
      break;
  }
  args->put_Handled(TRUE);
  return S_OK;
}

}  // namespace brindlex::windows
