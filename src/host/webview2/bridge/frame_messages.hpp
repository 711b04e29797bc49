#pragma once
// The bridge's WebView2 end: every frame's engine events (created,
// navigating, loading, gone) keep the window's frame records, and every
// message the engine received goes to the window's calls with the frame
// it came from and the source the engine gives. Answers go back to that
// frame by PostWebMessageAsString. Nothing is decided here: which frame
// called is the engine's event, what it may do is the shared core's.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/frame_calls.hpp"
#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/event_subscription.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

// What a message event carries that the bridge reads: the engine's
// source and the page's text; nothing when the message is not a string.
struct ReceivedMessage {
  std::string source;
  std::string text;
};
std::optional<ReceivedMessage> read_received_message(ICoreWebView2WebMessageReceivedEventArgs* args);

class FrameMessages {
 public:
  // Whether a navigation of the top document (`top`) or of a frame may go
  // on; one that may not is cancelled before it starts.
  using NavigationCheck = std::function<bool(std::string_view address, bool top)>;

  // The answer to a permission request of the document at `address`,
  // under the frames whose origins are `ancestors` (nearest first).
  using PermissionCheck = std::function<COREWEBVIEW2_PERMISSION_STATE(
      std::string_view address, const std::vector<std::string>& ancestors, COREWEBVIEW2_PERMISSION_KIND kind)>;

  // Watches `view` and every frame in it, from now on, until destroyed.
  FrameMessages(ICoreWebView2* view, FrameCalls::Handle handle, NavigationCheck may_navigate,
                PermissionCheck permission);
  FrameMessages(const FrameMessages&) = delete;
  FrameMessages& operator=(const FrameMessages&) = delete;

  FrameCalls& calls() { return m_calls; }
  // The top document's departure script has ended (see
  // safeguards/page_departure.js): what it sent before is in.
  void on_departed(std::function<void()> departed) { m_departed = std::move(departed); }
  static constexpr std::string_view departed_message = "brindlex:departed";
  // Sends a host event ("e\n" + its JSON) to the top document.
  void post_event(const std::string& event_json);

 private:
  struct WatchedFrame {
    ComPtr<ICoreWebView2Frame2> frame;
    std::vector<EventSubscription> subscriptions;
  };

  void watch_view();
  void watch_frame(ICoreWebView2Frame* frame, FrameTree::FrameId parent);
  void forget_gone_frames();
  void post_to_frame(FrameTree::FrameId frame, const std::string& text);

  ComPtr<ICoreWebView2> m_view;
  NavigationCheck m_may_navigate;
  PermissionCheck m_permission;
  std::function<void()> m_departed;
  FrameCalls m_calls;
  // Before the subscriptions, which go first and may still point here.
  std::unordered_map<FrameTree::FrameId, WatchedFrame> m_frames;
  std::vector<EventSubscription> m_view_subscriptions;
};

}  // namespace brindlex::windows
