// The Windows window's answers to the engine, under Wine, with stand-ins
// of the engine's objects written from their reference pages and the
// engine's issue threads (MicrosoftEdge/WebView2Feedback):
//  * ICoreWebView2WebResourceRequest: the request's Origin header is the
//    engine's (the page cannot set it), a POST's body comes as a stream;
//  * AcceleratorKeyPressed: a key marked Handled never reaches the page;
//    PhysicalKeyStatus.WasKeyDown marks an auto-repeat; with Alt held a
//    key comes as a SYSTEM_KEY_DOWN;
//  * NavigationCompleted: a navigation that turned into a download ends
//    unsuccessful with CONNECTION_ABORTED (#2163, #5172); a server's own
//    error page is committed (ContentLoading, IsErrorPage FALSE) although
//    the navigation ends unsuccessful.

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "bridge/call_pipeline.hpp"
#include "work_queues/serial_work_queue.hpp"
#include "bridge/transfer_tickets.hpp"
#include "host/webview2/bridge/owner_thread_post.hpp"
#include "host/webview2/bridge/transfer_answers.hpp"
#include "host/webview2/com/com_object.hpp"
#include "host/webview2/engine/navigation_outcome.hpp"
#include "host/webview2/com/task_memory.hpp"
#include "host/webview2/engine/transfer_requests.hpp"
#include "host/webview2/habits/editing_keys.hpp"
#include "host/webview2/habits/menus/menu_mnemonics.hpp"
#include "host/webview2/habits/view_keys.hpp"
#include "host/webview2/window/session_end.hpp"

namespace brindlex::windows {
namespace {

using namespace std::chrono_literals;

// --- Transfers ---------------------------------------------------------

constexpr const char* server = "https://tableur.example";

TEST(TransferAnswers, AResultIsFetchedOnceByTheOriginItWasIssuedTo) {
  TransferTickets tickets;
  const std::string address =
      tickets.issue_download(server, PreparedReply{PreparedReply::Kind::text_transfer, "contenu", true});

  const auto other = answer_transfer(tickets, {address, "GET", "https://autre.example", {}}, nullptr);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 403);
  EXPECT_EQ(other->body, TransferTickets::other_origin_text);
  EXPECT_EQ(other->origin, "https://autre.example") << "refusals are readable, so that the page learns why";

  const auto fetched = answer_transfer(tickets, {address, "GET", server, {}}, nullptr);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->status, 200);
  EXPECT_EQ(fetched->body, "contenu");
  EXPECT_TRUE(fetched->byte_order_mark) << "fetch().text() drops one: a file's own stays";
  EXPECT_EQ(transfer_headers(*fetched),
            "Content-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n"
            "Access-Control-Allow-Origin: https://tableur.example");

  const auto again = answer_transfer(tickets, {address, "GET", server, {}}, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_EQ(again->body, TransferTickets::unknown_text);
}

TEST(TransferAnswers, ARequestWithoutTheEnginesOriginGetsNothing) {
  TransferTickets tickets;
  const std::string address = tickets.issue_download(server, PreparedReply{PreparedReply::Kind::json_transfer, "[1]"});
  const auto answer = answer_transfer(tickets, {address, "GET", "", {}}, nullptr);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 403);
}

// A save of more than 128 Ki characters, as bridge.js sends it: the call
// without its content, then the content posted in pieces to the address
// the reply names; the piece that completes it gets the call's answer.
TEST(TransferAnswers, ALargeSaveComesInPiecesAndIsAnsweredWhenWritten) {
  TransferTickets tickets;
  std::optional<std::string> written;
  auto upload = std::make_shared<ArgumentUpload>("write_text_file", "content", std::size_t{1} << 20, 10s);
  const std::string address = tickets.issue_upload(server, upload);

  const auto first = answer_transfer(tickets, {address + "?piece=0&of=2&units=6", "POST", server, "abc"}, nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->body, "");

  std::optional<TransferAnswer> later;
  const auto last = answer_transfer(tickets, {address + "?piece=1&of=2&units=6", "POST", server, "def"},
                                    [&later](TransferAnswer answer) { later = std::move(answer); });
  EXPECT_FALSE(last) << "answered once the call is done";
  ASSERT_TRUE(upload->complete());
  const auto text = upload->receive();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "abcdef");
  upload->answer("1null");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->body, "1null");
  EXPECT_EQ(later->origin, server);

  const auto nonsense =
      answer_transfer(tickets, {tickets.issue_upload(server, std::make_shared<ArgumentUpload>(
                                                                 "write_text_file", "content", 100, 10s)) +
                                    "?piece=x&of=1",
                                "POST", server, "abc"},
                      nullptr);
  ASSERT_TRUE(nonsense);
  EXPECT_EQ(nonsense->status, 403);
}


class StandInHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit StandInHeaders(std::optional<std::wstring> origin) : m_origin(std::move(origin)) {}
  // The reference page: GetHeader fails for a header the request lacks.
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    *value = nullptr;
    if (!m_origin || lstrcmpiW(name, L"Origin") != 0) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return hand_over_text(*m_origin, value);
  }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator** value) override {
    *value = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
    *value = m_origin && lstrcmpiW(name, L"Origin") == 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) override {
    *value = nullptr;
    return E_NOTIMPL;
  }

 private:
  std::optional<std::wstring> m_origin;
};

class StandInRequest final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  StandInRequest(std::wstring uri, std::wstring method, std::optional<std::wstring> origin, std::string body)
      : m_uri(std::move(uri)), m_method(std::move(method)), m_origin(std::move(origin)), m_body(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return hand_over_text(m_uri, value); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* value) override { return hand_over_text(m_method, value); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  // No body, no stream (a GET).
  HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override {
    *value = m_body.empty() ? nullptr
                            : SHCreateMemStream(reinterpret_cast<const BYTE*>(m_body.data()),
                                                static_cast<UINT>(m_body.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** value) override {
    *value = make_com_object<ICoreWebView2HttpRequestHeaders, StandInHeaders>(m_origin).release();
    return S_OK;
  }

 private:
  std::wstring m_uri;
  std::wstring m_method;
  std::optional<std::wstring> m_origin;
  std::string m_body;
};

TEST(TransferRequest, IsReadWithTheEnginesOriginAndTheWholeBody) {
  const std::string body(300 * 1024, 'x');
  const auto request = make_com_object<ICoreWebView2WebResourceRequest, StandInRequest>(
      L"brindlex-transfer://localhost/abc?piece=0&of=1", L"POST", L"https://tableur.example", body);
  const auto read = read_transfer_request(request.get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->address, "brindlex-transfer://localhost/abc?piece=0&of=1");
  EXPECT_EQ(read->method, "POST");
  EXPECT_EQ(read->origin, "https://tableur.example");
  EXPECT_EQ(read->body, body);
  EXPECT_EQ(transfer_path(read->address), "/abc");

  const auto plain = make_com_object<ICoreWebView2WebResourceRequest, StandInRequest>(
      L"brindlex-transfer://localhost/abc", L"GET", std::nullopt, std::string());
  const auto unsent = read_transfer_request(plain.get());
  ASSERT_TRUE(unsent);
  EXPECT_EQ(unsent->origin, "");
  EXPECT_EQ(unsent->body, "");
  EXPECT_FALSE(transfer_path("brindlex://localhost/index.html"));
}

// --- Keys --------------------------------------------------------------

class StandInKeyPress final : public ComObject<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  StandInKeyPress(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, bool repeat) : m_kind(kind), m_key(key) {
    m_status.WasKeyDown = repeat ? TRUE : FALSE;
    m_status.RepeatCount = 1;
  }
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* value) override {
    *value = m_kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* value) override {
    *value = m_key;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* value) override {
    *value = m_status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = m_handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    m_handled = value;
    return S_OK;
  }
  // What the page gets: nothing once handled.
  bool reaches_page() const { return m_handled == FALSE; }

 private:
  COREWEBVIEW2_KEY_EVENT_KIND m_kind;
  UINT m_key;
  COREWEBVIEW2_PHYSICAL_KEY_STATUS m_status{};
  BOOL m_handled = FALSE;
};

constexpr auto key_down = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
constexpr auto key_up = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
constexpr auto system_down = COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
constexpr auto system_up = COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;

class ViewKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
  }
  void TearDown() override { DestroyWindow(m_window); }

  // Presses one key with the modifiers held; whether the page gets it.
  bool press(ViewKeys& keys, COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, bool repeat = false) {
    auto* raw = new StandInKeyPress(kind, key, repeat);
    const ComPtr<ICoreWebView2AcceleratorKeyPressedEventArgs> args(raw);
    keys.on_key(args.get());
    return raw->reaches_page();
  }
  // The SC_KEYMENU messages posted to the frame, taken off its queue.
  std::vector<LPARAM> frame_keys() {
    std::vector<LPARAM> found;
    MSG message{};
    while (PeekMessageW(&message, m_window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {
      if (message.wParam == SC_KEYMENU) found.push_back(message.lParam);
    }
    return found;
  }
  ViewKeys make_keys() {
    return ViewKeys(ViewKeyHooks{
        m_window,
        [this](UINT key, bool ctrl, bool, bool) {
          m_shortcuts.push_back(key);
          return ctrl && key == 'S';
        },
        [this](ZoomKey zoom) { m_zooms.push_back(zoom); }, [](wchar_t letter) { return letter == L'f'; },
        [this](int key) {
          return (key == VK_CONTROL && m_ctrl) || (key == VK_MENU && m_alt) || (key == VK_SHIFT && m_shift);
        }});
  }

  HWND m_window = nullptr;
  bool m_ctrl = false;
  bool m_alt = false;
  bool m_shift = false;
  std::vector<UINT> m_shortcuts;
  std::vector<ZoomKey> m_zooms;
};

TEST_F(ViewKeysTest, OnlyTheMenusShortcutsAndZoomKeysAreTakenFromThePage) {
  ViewKeys keys = make_keys();
  m_ctrl = true;
  EXPECT_FALSE(press(keys, key_down, 'S'));
  EXPECT_TRUE(press(keys, key_down, 'S', true)) << "a repeat does the save once only, and goes on to the page";
  EXPECT_EQ(m_shortcuts, std::vector<UINT>{'S'});
  EXPECT_TRUE(press(keys, key_down, 'C')) << "copy is the engine's, and the page sees the key";
  EXPECT_FALSE(press(keys, key_down, VK_OEM_PLUS));
  EXPECT_EQ(m_zooms, std::vector<ZoomKey>{ZoomKey::zoom_in});
  EXPECT_TRUE(press(keys, key_up, 'S'));
  EXPECT_TRUE(frame_keys().empty());
}

TEST_F(ViewKeysTest, AltF10AltSpaceAndAccessKeysGoToTheFrame) {
  ViewKeys keys = make_keys();
  // Alt alone: its release opens the bar; the page sees both its press
  // and its release (a handled key never reaches the page, by the
  // Handled reference page), or a sheet would think Alt still held.
  m_alt = true;
  EXPECT_TRUE(press(keys, system_down, VK_MENU));
  EXPECT_TRUE(press(keys, system_down, VK_MENU, true));
  m_alt = false;
  EXPECT_TRUE(press(keys, system_up, VK_MENU)) << "the page had Alt's press, it has its release";
  EXPECT_EQ(frame_keys(), std::vector<LPARAM>{0});
  // Alt pressed, then the keyboard went elsewhere (Alt+Tab): its release,
  // back in the window, is no Alt alone.
  m_alt = true;
  press(keys, system_down, VK_MENU);
  keys.reset();
  m_alt = false;
  press(keys, system_up, VK_MENU);
  EXPECT_TRUE(frame_keys().empty());
  // AltGr, on a French keyboard, comes as Ctrl then Alt (as a plain key,
  // Ctrl being held): pressed and let go, it opens no menu, and typing
  // "@" with it (AltGr+0) neither.
  m_ctrl = true;
  press(keys, key_down, VK_CONTROL);
  m_alt = true;
  EXPECT_TRUE(press(keys, key_down, VK_MENU));
  m_alt = false;
  EXPECT_TRUE(press(keys, key_up, VK_MENU));
  m_alt = true;
  press(keys, key_down, VK_MENU);
  EXPECT_TRUE(press(keys, key_down, '0'));
  m_alt = false;
  press(keys, key_up, VK_MENU);
  m_ctrl = false;
  EXPECT_TRUE(frame_keys().empty()) << "AltGr is no Alt alone";

  // Alt with a letter: the bar's menu with that access key, else the page's.
  m_alt = true;
  press(keys, system_down, VK_MENU);
  EXPECT_FALSE(press(keys, system_down, 'F'));
  EXPECT_TRUE(press(keys, system_down, 'Q'));
  EXPECT_FALSE(press(keys, system_down, VK_SPACE));
  m_alt = false;
  EXPECT_TRUE(press(keys, system_up, VK_MENU)) << "Alt was no key alone";
  EXPECT_FALSE(press(keys, system_down, VK_F10));
  EXPECT_EQ(frame_keys(), (std::vector<LPARAM>{L'f', L' ', 0}));
  m_shift = true;
  EXPECT_TRUE(press(keys, system_down, VK_F10)) << "Shift+F10 is the page's context menu";
}

TEST(MenuMnemonics, AreReadFromTheBarsTexts) {
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 1, L"&Fichier");
  AppendMenuW(bar, MF_STRING, 2, L"R && D");
  AppendMenuW(bar, MF_STRING, 3, L"É&dition");
  EXPECT_TRUE(has_mnemonic(bar, L'f'));
  EXPECT_TRUE(has_mnemonic(bar, L'D'));
  EXPECT_FALSE(has_mnemonic(bar, L'r'));
  EXPECT_FALSE(has_mnemonic(nullptr, L'f'));
  DestroyMenu(bar);
}

TEST(EditingKeys, AreTheKeyWithItsEditingCommand) {
  const auto paste = editing_key_events("paste");
  ASSERT_TRUE(paste);
  const auto down = nlohmann::json::parse(paste->down);
  EXPECT_EQ(down["type"], "rawKeyDown");
  EXPECT_EQ(down["modifiers"], 2);
  EXPECT_EQ(down["windowsVirtualKeyCode"], 'V');
  EXPECT_EQ(down["commands"], nlohmann::json::array({"paste"}));
  EXPECT_EQ(nlohmann::json::parse(paste->up)["type"], "keyUp");
  EXPECT_EQ(nlohmann::json::parse(editing_key_events("selectAll")->down)["key"], "a");
  EXPECT_FALSE(editing_key_events("print"));
}

// --- What a finished navigation shows ------------------------------------

struct EndCase {
  const char* name;
  NavigationEnd end;
  bool failure;
};

TEST(NavigationOutcome, TheFailurePageIsForRealFailuresOnly) {
  using S = COREWEBVIEW2_WEB_ERROR_STATUS;
  const EndCase cases[] = {
      {"réussie", {true, S::COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200, false, false}, false},
      {"téléchargement", {false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, 200, std::nullopt, true}, false},
      {"connexion coupée", {false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, 0, std::nullopt, false}, true},
      {"page 404 du serveur", {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 404, false, false}, false},
      {"page 500 du serveur", {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 500, false, false}, false},
      {"500 vide", {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 500, std::nullopt, false}, true},
      {"204", {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 204, std::nullopt, false}, false},
      {"401", {false, COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED, 401, std::nullopt,
               false}, false},
      {"407", {false, COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED, 407, std::nullopt, false},
       false},
      {"serveur introuvable", {false, COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED, 0, std::nullopt, false},
       true},
      {"page d'erreur du moteur",
       {false, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0, true, false}, true},
      {"annulée par une autre", {false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0, std::nullopt, false},
       false},
  };
  for (const EndCase& c : cases) {
    EXPECT_EQ(failure_to_show(c.end).has_value(), c.failure) << c.name;
  }
}

// Navigations overlap: a newer one starts before the one it overtook has
// ended, and that one then ends unsuccessful, as WebView2Feedback #2613
// shows it (STARTING 2, STARTING 3, COMPLETING 2 with CONNECTION_ABORTED,
// COMPLETING 3). The overtaken one shows nothing; the newer one is judged
// by its own commit and downloads, and a redirect keeps its id.
TEST(NavigationOutcome, AnOvertakenNavigationShowsNothingAndTheNewerOneIsJudgedAlone) {
  constexpr auto aborted = COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
  const NavigationEnd unsuccessful_200{false, aborted, 200, std::nullopt, false};
  // A download link clicked twice: the second click's navigation becomes
  // the download.
  TopNavigations twice;
  twice.started(2, 0);
  twice.started(3, 0);
  EXPECT_FALSE(twice.completed(2, NavigationEnd{false, aborted, 0, std::nullopt, false}, 0))
      << "the first click, overtaken";
  twice.started(3, 0);  // redirected to the file
  EXPECT_FALSE(twice.completed(3, unsuccessful_200, 1)) << "the second became the download";

  // A download under way, then a navigation the program cancels at its
  // start (it ends at once, before the download's own end).
  TopNavigations cancelled;
  cancelled.started(8, 0);
  cancelled.started(9, 0);
  EXPECT_FALSE(cancelled.completed(9, NavigationEnd{false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0,
                                                    std::nullopt, false}, 0));
  EXPECT_FALSE(cancelled.completed(8, unsuccessful_200, 1)) << "the download is still no failure";

  // The same end with no download begun is a connection cut: a failure.
  TopNavigations cut;
  cut.started(7, 4);
  EXPECT_TRUE(cut.completed(7, NavigationEnd{false, aborted, 0, std::nullopt, false}, 4));

  // A newer navigation's own server page, committed, is no failure, even
  // when the older one's end comes between.
  TopNavigations pages;
  pages.started(4, 0);
  pages.started(5, 0);
  pages.content_loading(5, false);
  EXPECT_FALSE(pages.completed(4, NavigationEnd{false, aborted, 0, std::nullopt, false}, 0));
  EXPECT_FALSE(pages.completed(5, NavigationEnd{false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 404, std::nullopt,
                                                false}, 0));
  // And a real failure of the next one is still shown.
  pages.started(6, 0);
  EXPECT_TRUE(pages.completed(6, NavigationEnd{false, COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED, 0,
                                               std::nullopt, false}, 0));
}

// --- The end of the session ---------------------------------------------

TEST(SessionEnd, TheSavesAlreadySentAreFinishedWithinTheBound) {
  const OwnerThreadPost later;
  SerialWorkQueue files(later.poster());
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool written = false;
  files.run([&written] {
    Sleep(200);
    written = true;
    return CommandResult(nullptr);
  }, Responder([](PreparedReply) {}), WorkKind::writing);
  EXPECT_TRUE(drain_before_session_end(files, 30s));
  EXPECT_TRUE(written);

  files.run([released] {
    released.wait();
    return CommandResult(nullptr);
  }, Responder([](PreparedReply) {}), WorkKind::writing);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(drain_before_session_end(files, 300ms)) << "a save that never ends does not hold the session";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  release.set_value();
  EXPECT_TRUE(drain_before_session_end(files, 30s));
}

}  // namespace
}  // namespace brindlex::windows
