/*
 * Connects one WebView2 view to the bridge: engine events become entries in the frame records held
 * by m_calls, and page messages become calls tagged with the frame they came from. The constructor
 * subscribes to the view, and watch_frame does the same for a reported frame and, where the engine
 * offers it, for the frames nested inside it. A navigation is judged first and recorded as started
 * only if it may go on; ContentLoading later reports the same navigation id. Answers travel back
 * through post_to_frame, which finds a frame's interface in m_frames. Entries there outlive their
 * frames until the top document next loads content.
 */
#include "host/webview2/bridge/frame_messages.hpp"

#include "base/wide_text.hpp"
#include "host/webview2/com/interface_id.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

// Gives nothing for null arguments or an unreadable id. The handlers then leave the navigation out
// of the frame records but do not cancel it for that reason.
template <typename Args>
std::optional<UINT64> navigation_id(Args* args) {
  UINT64 id = 0;
  if (args == nullptr || FAILED(args->get_NavigationId(&id))) return std::nullopt;
  return id;
}

// Needs ICoreWebView2Frame5; without it the frame has no number and watch_frame leaves it alone.
// The id is widened to FrameId before the addition, so an engine id of 4 is recorded as 5 and no
// frame lands on 0 by its own number.
std::optional<FrameTree::FrameId> frame_id(ICoreWebView2Frame* frame) {
  const auto numbered = com_query<ICoreWebView2Frame5>(frame);
  UINT32 id = 0;
  if (numbered == nullptr || FAILED(numbered->get_FrameId(&id))) return std::nullopt;
  // The engine numbers frames from 1; 0 stays the top document's.
  return FrameTree::FrameId{id} + 1;
}

}  // namespace

// Both parts must be readable, or the message counts as absent and the handlers drop it while
// still returning S_OK. The source is the engine's word on who sent the message, kept apart from
// the text, which the page chooses.
std::optional<ReceivedMessage> read_received_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (args == nullptr) return std::nullopt;
  auto source = engine_text([&](LPWSTR* out) { return args->get_Source(out); });
  // Fails for a message that was not a string: no bridge call is one.
  auto text = engine_text([&](LPWSTR* out) { return args->TryGetWebMessageAsString(out); });
  if (!source || !text) return std::nullopt;
  return ReceivedMessage{std::move(*source), std::move(*text)};
}

// The callback given to m_calls uses m_frames, which is declared later and so does not exist yet
// while m_calls is being built: it may be called only after construction. Subscribing waits for
// the constructor's body for the same reason, since the handlers reach into those members through
// this.
FrameMessages::FrameMessages(ICoreWebView2* view, FrameCalls::Handle handle, NavigationCheck may_navigate,
                             PermissionCheck permission)
    : m_view(com_share(view)),
      m_may_navigate(std::move(may_navigate)),
      m_permission(std::move(permission)),
      m_calls(std::move(handle), [this](FrameTree::FrameId frame, std::string text) { post_to_frame(frame, text); }) {
  watch_view();
}

void FrameMessages::watch_view() {
  ICoreWebView2* view = m_view.get();
  m_view_subscriptions.push_back(subscribe<ICoreWebView2NavigationStartingEventHandler>(
      view, &ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        // A missing id does not stop the navigation; it only goes unrecorded below.
        const auto id = navigation_id(args);
        const auto uri = engine_text([&](LPWSTR* out) { return args->get_Uri(out); });
        // An address that cannot be read is refused like a forbidden one. Returning here also
        // keeps a cancelled navigation out of the frame records.
        if (!uri || !m_may_navigate(*uri, true)) return args->put_Cancel(TRUE);
        if (id) m_calls.frames().navigation_started(FrameTree::top, *id, *uri);
        return S_OK;
      }));
  // Every frame's navigation, at any depth, whether or not the engine
  // reported the frame itself (FrameCreated may not come for a nested
  // one): no frame loads what no frame may load.
  m_view_subscriptions.push_back(subscribe<ICoreWebView2NavigationStartingEventHandler>(
      view, &ICoreWebView2::add_FrameNavigationStarting, &ICoreWebView2::remove_FrameNavigationStarting,
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        // Judges but records nothing, because the event names the view and not the frame. A
        // watched frame's own handler does the recording, so the check may be asked twice about
        // one navigation and should give the same answer both times.
        const auto uri = engine_text([&](LPWSTR* out) { return args->get_Uri(out); });
        if (!uri || !m_may_navigate(*uri, false)) return args->put_Cancel(TRUE);
        return S_OK;
      }));
  m_view_subscriptions.push_back(subscribe<ICoreWebView2ContentLoadingEventHandler>(
      view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
      [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
        if (const auto id = navigation_id(args)) m_calls.frames().content_loading(FrameTree::top, *id);
        // Comes after the records have heard of the new document, so that is_known answers for the
        // new state.
        forget_gone_frames();
        return S_OK;
      }));
  // The top document's messages only; each frame's come through its own.
  m_view_subscriptions.push_back(subscribe<ICoreWebView2WebMessageReceivedEventHandler>(
      view, &ICoreWebView2::add_WebMessageReceived, &ICoreWebView2::remove_WebMessageReceived,
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        const auto message = read_received_message(args);
        if (!message) return S_OK;
        // Not a call: the departure script's last message.
        if (message->text == departed_message) {
          // Nothing happens until on_departed has set a function. Only the top document's handler
          // compares with this text; the same text from a watched frame goes to m_calls like any
          // other message.
          if (m_departed) m_departed();
          return S_OK;
        }
        m_calls.received(FrameTree::top, message->source, message->text);
        return S_OK;
      }));
  // Each watched frame answers its own requests; what comes here is the
  // top document's, or a frame's the engine did not report: that one
  // is judged as the top only if it has the top's own origin.
  m_view_subscriptions.push_back(subscribe<ICoreWebView2PermissionRequestedEventHandler>(
      view, &ICoreWebView2::add_PermissionRequested, &ICoreWebView2::remove_PermissionRequested,
      [this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
        COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
        const auto uri = engine_text([&](LPWSTR* out) { return args->get_Uri(out); });
        // A request whose kind or address cannot be read is denied without asking the permission
        // check.
        if (FAILED(args->get_PermissionKind(&kind)) || !uri) return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        // Until the top document has a committed address there is nothing to compare with, and the
        // request is denied.
        const auto top = m_calls.frames().committed_address(FrameTree::top);
        if (!top || document_origin(*top) != document_origin(*uri)) {
          return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        }
        // The empty list says that no frame stands above the document, which is how the check can
        // tell a top-level request from one made by a watched frame.
        return args->put_State(m_permission(*uri, {}, kind));
      }));
  // An engine too old to report frames leaves their messages unheard:
  // they never reach the pipeline at all.
  if (const auto view4 = com_query<ICoreWebView2_4>(view)) {
    m_view_subscriptions.push_back(subscribe<ICoreWebView2FrameCreatedEventHandler>(
        view4.get(), &ICoreWebView2_4::add_FrameCreated, &ICoreWebView2_4::remove_FrameCreated,
        [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
          ICoreWebView2Frame* raw = nullptr;
          if (args != nullptr && SUCCEEDED(args->get_Frame(&raw))) {
            const ComPtr<ICoreWebView2Frame> frame(raw);
            watch_frame(frame.get(), FrameTree::top);
          }
          return S_OK;
        }));
  }
}

// Frames reported by the view come with the top as parent, nested ones with the frame that
// reported them. A frame without a readable id or without ICoreWebView2Frame2 is neither recorded
// nor heard; its navigations are still judged by the view's handler.
void FrameMessages::watch_frame(ICoreWebView2Frame* frame, FrameTree::FrameId parent) {
  const auto id = frame_id(frame);
  auto frame2 = com_query<ICoreWebView2Frame2>(frame);
  if (!id || frame2 == nullptr) return;
  const FrameTree::FrameId self = *id;
  // Recorded before any subscription, so that no handler below can name a frame the records have
  // not met.
  m_calls.frames().frame_created(self, parent);

  WatchedFrame watched{std::move(frame2), {}};
  // Points at the engine's object and not into the local watched, so it stays valid when watched
  // is moved into m_frames at the end.
  ICoreWebView2Frame2* events = watched.frame.get();
  auto& subscriptions = watched.subscriptions;
  subscriptions.push_back(subscribe<ICoreWebView2FrameNavigationStartingEventHandler>(
      events, &ICoreWebView2Frame2::add_NavigationStarting, &ICoreWebView2Frame2::remove_NavigationStarting,
      [this, self](ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs* args) {
        const auto navigation = navigation_id(args);
        const auto uri = engine_text([&](LPWSTR* out) { return args->get_Uri(out); });
        // Refused before it is recorded, as for the top document, but judged under the rules for
        // frames.
        if (!uri || !m_may_navigate(*uri, false)) return args->put_Cancel(TRUE);
        if (navigation) m_calls.frames().navigation_started(self, *navigation, *uri);
        return S_OK;
      }));
  subscriptions.push_back(subscribe<ICoreWebView2FrameContentLoadingEventHandler>(
      events, &ICoreWebView2Frame2::add_ContentLoading, &ICoreWebView2Frame2::remove_ContentLoading,
      [this, self](ICoreWebView2Frame*, ICoreWebView2ContentLoadingEventArgs* args) {
        if (const auto navigation = navigation_id(args)) m_calls.frames().content_loading(self, *navigation);
        return S_OK;
      }));
  subscriptions.push_back(subscribe<ICoreWebView2FrameWebMessageReceivedEventHandler>(
      events, &ICoreWebView2Frame2::add_WebMessageReceived, &ICoreWebView2Frame2::remove_WebMessageReceived,
      [this, self](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        // The frame is the one this handler was subscribed for, captured as self; nothing in the
        // message can name another.
        if (const auto message = read_received_message(args)) m_calls.received(self, message->source, message->text);
        return S_OK;
      }));
  // Destroyed belongs to the base interface, so the pointer is cast to match the type of the
  // member functions passed with it.
  subscriptions.push_back(subscribe<ICoreWebView2FrameDestroyedEventHandler>(
      static_cast<ICoreWebView2Frame*>(events), &ICoreWebView2Frame::add_Destroyed,
      &ICoreWebView2Frame::remove_Destroyed, [this, self](ICoreWebView2Frame*, IUnknown*) {
        m_calls.frames().frame_destroyed(self);
        // Its subscriptions stay until the top's next document: this
        // handler is one of them. A destroyed frame sends nothing meanwhile.
        return S_OK;
      }));
  // Without ICoreWebView2Frame3 the frame's requests are left to the view's handler, which denies
  // them unless they share the top document's origin.
  if (const auto asking = com_query<ICoreWebView2Frame3>(events)) {
    subscriptions.push_back(subscribe<ICoreWebView2FramePermissionRequestedEventHandler>(
        asking.get(), &ICoreWebView2Frame3::add_PermissionRequested, &ICoreWebView2Frame3::remove_PermissionRequested,
        [this, self](ICoreWebView2Frame*, ICoreWebView2PermissionRequestedEventArgs2* args) {
          COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
          const auto uri = engine_text([&](LPWSTR* out) { return args->get_Uri(out); });
          // Answered here, not again by the view's handler.
          args->put_Handled(TRUE);
          if (FAILED(args->get_PermissionKind(&kind)) || !uri) {
            return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
          }
          // The ancestors are looked up at the time of the request, not when the frame was
          // created.
          return args->put_State(m_permission(*uri, m_calls.frames().ancestor_origins(self), kind));
        }));
  }
  // Each nested frame passes through watch_frame again with this one as its parent, which is how
  // the records learn the tree below the first level.
  if (const auto nested = com_query<ICoreWebView2Frame7>(events)) {
    subscriptions.push_back(subscribe<ICoreWebView2FrameChildFrameCreatedEventHandler>(
        nested.get(), &ICoreWebView2Frame7::add_FrameCreated, &ICoreWebView2Frame7::remove_FrameCreated,
        [this, self](ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs* args) {
          ICoreWebView2Frame* raw = nullptr;
          if (args != nullptr && SUCCEEDED(args->get_Frame(&raw))) {
            const ComPtr<ICoreWebView2Frame> child(raw);
            watch_frame(child.get(), self);
          }
          return S_OK;
        }));
  }
  // If the engine reports an id that is still held, the new entry replaces the old one along with
  // its subscriptions.
  m_frames.insert_or_assign(self, std::move(watched));
}

// From a handler of the view's only: a frame's own handlers may be
// running when it is found gone, and are not taken off under them.
void FrameMessages::forget_gone_frames() {
  std::erase_if(m_frames, [this](const auto& entry) { return !m_calls.frames().is_known(entry.first); });
}

// The top has no entry in m_frames and is posted to through the view. For a frame that is not in
// the map, the text is dropped silently, as its document can no longer be reached.
void FrameMessages::post_to_frame(FrameTree::FrameId frame, const std::string& text) {
  const std::wstring wide = wide_from_utf8(text);
  if (frame == FrameTree::top) {
    m_view->PostWebMessageAsString(wide.c_str());
    return;
  }
  const auto found = m_frames.find(frame);
  if (found != m_frames.end()) found->second.frame->PostWebMessageAsString(wide.c_str());
}

void FrameMessages::post_event(const std::string& event_json) { post_to_frame(FrameTree::top, "e\n" + event_json); }

}  // namespace brindlex::windows
