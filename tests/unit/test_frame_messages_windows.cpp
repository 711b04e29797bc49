// The bridge's WebView2 end against a stand-in view that behaves as the
// engine's reference pages and issue threads say: a nested frame may come
// with no FrameCreated at all (an engine without ICoreWebView2_4 here, or
// a frame the engine does not report, WebView2Feedback #2341), yet the
// view's FrameNavigationStarting is raised for every frame's navigation;
// the departure script's last message arrives on its own, through
// WebMessageReceived.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_view_stand_in.hpp"
#include "host/webview2/bridge/frame_messages.hpp"
#include "host/webview2/engine/embedded_navigation_guard.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {

BRINDLEX_COM_INTERFACE(ICoreWebView2NavigationStartingEventArgs);
BRINDLEX_COM_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs);

namespace {

// The arguments of one navigation: a handler reads the address from them and writes its verdict
// with put_Cancel, and m_cancel is public so that the view can read it afterwards.
class StandInNavigation final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit StandInNavigation(std::wstring uri) : m_uri(std::move(uri)) {}
  // By the WebView2 convention the caller frees the string it gets with CoTaskMemFree, so a
  // pointer into m_uri itself could not be given out.
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return hand_over_text(m_uri, value); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** value) override {
    *value = nullptr;
    // The out pointer is cleared before the failure is returned, so a caller that overlooks the
    // result finds null and not a stray pointer.
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = m_cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    m_cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = 7;
    return S_OK;
  }
  BOOL m_cancel = FALSE;

 private:
  std::wstring m_uri;
};

// The message's text comes only from TryGetWebMessageAsString; the JSON getter gives an empty JSON
// string whatever the text is.
class StandInMessage final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  StandInMessage(std::wstring source, std::wstring text) : m_source(std::move(source)), m_text(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return hand_over_text(m_source, value); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override { return hand_over_text(L"\"\"", value); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override { return hand_over_text(m_text, value); }

 private:
  std::wstring m_source;
  std::wstring m_text;
};

// Keeps the handlers the code subscribes, and raises them when told; it
// answers for no later interface, so no FrameCreated ever comes.
class RecordingView final : public testing::EngineViewStandIn {
 public:
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return keep(navigation, handler, token);
  }
  // The kept handler stays where it is after a removal, so an event raised later would still reach
  // it.
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken* token) override {
    return keep(frame_navigation, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return keep(messages, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override { return S_OK; }
  // Accepted but not kept: this view has no way to raise ContentLoading, so no document of its top
  // is ever reported as loading.
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                               EventRegistrationToken* token) override {
    *token = {};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                    EventRegistrationToken* token) override {
    *token = {};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
    posted.emplace_back(text);
    return S_OK;
  }

  // What the frame's navigation came to: cancelled or not.
  std::optional<bool> frame_navigates(const std::wstring& uri) {
    // nullopt means that nobody subscribed, which a test can then tell from false, a cancelled
    // navigation.
    if (frame_navigation == nullptr) return std::nullopt;
    // `args` keeps the object alive, while `raw` gives access to m_cancel, which the interface
    // type does not have.
    auto* raw = new StandInNavigation(uri);
    const ComPtr<ICoreWebView2NavigationStartingEventArgs> args(raw);
    frame_navigation->Invoke(this, args.get());
    return raw->m_cancel == FALSE;
  }
  void top_message(const std::wstring& source, const std::wstring& text) {
    const auto args = make_com_object<ICoreWebView2WebMessageReceivedEventArgs, StandInMessage>(source, text);
    // Without a subscriber the message is lost silently, so a test needs an expectation that only
    // a delivered message can meet.
    if (messages != nullptr) messages->Invoke(this, args.get());
  }

  ComPtr<ICoreWebView2NavigationStartingEventHandler> navigation;
  ComPtr<ICoreWebView2NavigationStartingEventHandler> frame_navigation;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> messages;
  std::vector<std::wstring> posted;

 private:
  template <typename Handler>
  static HRESULT keep(ComPtr<Handler>& kept, Handler* handler, EventRegistrationToken* token) {
    // The handler must outlive the add_ call that brought it, so the view holds a reference of its
    // own. There is one place for each event: a second subscription replaces the first, and the
    // zero token tells none of them apart.
    kept = com_share(handler);
    *token = {};
    return S_OK;
  }
};

// A FrameMessages wired to the recording view, with a real navigation guard and a list of the
// calls it passes on. The order of the members matters: `messages` is built last, because its
// callbacks use `guard` and `calls` and it is given the view, and it is destroyed first, while all
// of these still exist.
struct Watched {
  Watched()
      : view(new RecordingView),
        owner(view),
        messages(
            view, [this](std::string_view message, ReplySink) { calls.emplace_back(message); },
            [this](std::string_view address, bool top) { return guard.allows(address, top, ""); },
            [](std::string_view, const std::vector<std::string>&, COREWEBVIEW2_PERMISSION_KIND) {
              return COREWEBVIEW2_PERMISSION_STATE_DENY;
            }) {}

  // Does not own the view: the pointer is good for as long as `owner` holds its reference.
  RecordingView* view;
  ComPtr<ICoreWebView2> owner;
  EmbeddedNavigationGuard guard;
  std::vector<std::string> calls;
  FrameMessages messages;
};

TEST(FrameMessagesOnTheView, AFrameTheEngineNeverReportedCannotLoadTheProgramsPages) {
  Watched watched;
  ASSERT_EQ(watched.view->frame_navigates(L"https://tableur.example/cadre.html"), std::optional<bool>(true));
  EXPECT_EQ(watched.view->frame_navigates(L"brindlex://localhost/index.html"), std::optional<bool>(false))
      << "no FrameCreated came for it: the view's own event still stops it";
}

TEST(FrameMessagesOnTheView, TheDepartureScriptsLastMessageIsNoCall) {
  Watched watched;
  int departed = 0;
  // Set before the message is raised, so that the departure is counted. The count of 1 also proves
  // that the message was delivered, without which the two empty lists below would mean nothing.
  watched.messages.on_departed([&departed] { ++departed; });
  watched.view->top_message(L"https://tableur.example/", L"brindlex:departed");
  EXPECT_EQ(departed, 1);
  EXPECT_TRUE(watched.calls.empty());
  EXPECT_TRUE(watched.view->posted.empty()) << "nothing answers it";
}

}  // namespace
}  // namespace brindlex::windows
