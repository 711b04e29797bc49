// Where a download goes, decided with stand-ins of the engine's download
// event and a dialog the test answers.

#include "host/webview2/habits/downloads.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/webview2/com/com_object.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {

BRINDLEX_COM_INTERFACE(ICoreWebView2DownloadStartingEventArgs);
BRINDLEX_COM_INTERFACE(ICoreWebView2Deferral);

namespace {

class StandInDeferral final : public ComObject<ICoreWebView2Deferral> {
 public:
  explicit StandInDeferral(int& completed) : m_completed(completed) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++m_completed;
    return S_OK;
  }

 private:
  int& m_completed;
};

// The engine's event for one download, recording what the program set.
class StandInDownload final : public ComObject<ICoreWebView2DownloadStartingEventArgs> {
 public:
  StandInDownload(std::wstring proposed, bool deferrable) : m_proposed(std::move(proposed)), m_deferrable(deferrable) {}

  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override {
    *operation = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancelled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override {
    return hand_over_text(result_path.value_or(m_proposed), value);
  }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override {
    result_path = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    *deferral = nullptr;
    // Plays an engine that cannot wait. Otherwise release() gives the new reference to the caller,
    // who becomes responsible for it.
    if (!m_deferrable) return E_NOTIMPL;
    *deferral = make_com_object<ICoreWebView2Deferral, StandInDeferral>(completed).release();
    return S_OK;
  }

  BOOL cancelled = FALSE;
  BOOL handled = FALSE;
  std::optional<std::wstring> result_path;
  int completed = 0;

 private:
  std::wstring m_proposed;
  bool m_deferrable;
};

// Keeps every request but just the latest callback: a second show destroys the first one uncalled,
// so a test can close only the last dialog it opened.
struct HeldDialogs final : FileDialogs {
  void show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) override {
    requests.push_back(std::move(request));
    open = std::move(on_closed);
  }
  std::vector<DialogRequest> requests;
  std::move_only_function<void(DialogAnswer)> open;
};

class Download : public ::testing::Test {
 protected:
  // Returns the event so that the caller keeps it alive and can inspect it once the dialog has
  // closed. S_OK is expected even when the download ends up cancelled.
  ComPtr<ICoreWebView2DownloadStartingEventArgs> start(const wchar_t* proposed, bool deferrable = true) {
    auto args = make_com_object<ICoreWebView2DownloadStartingEventArgs, StandInDownload>(proposed, deferrable);
    EXPECT_EQ(m_downloads.ask_where_to_save(args.get()), S_OK);
    return args;
  }
  static StandInDownload& seen(const ComPtr<ICoreWebView2DownloadStartingEventArgs>& args) {
    // The downcast holds because start creates nothing but StandInDownload objects.
    return static_cast<StandInDownload&>(*args);
  }

  HeldDialogs m_dialogs;
  std::vector<std::string> m_notices;
  // Declared last, so it is built after the dialogs and notices it uses and destroyed before them.
  Downloads m_downloads{m_dialogs, [this](std::string text) { m_notices.push_back(std::move(text)); }};
};

TEST_F(Download, GoesWhereTheUserChoseOnceTheDialogCloses) {
  const auto args = start(L"C:\\Users\\moi\\Downloads\\rapport \u00E9t\u00E9.csv");
  ASSERT_EQ(m_dialogs.requests.size(), 1u);
  EXPECT_EQ(m_dialogs.requests[0].kind, DialogKind::save_file);
  EXPECT_EQ(m_dialogs.requests[0].suggested_name, "rapport \xC3\xA9t\xC3\xA9.csv");
  EXPECT_EQ(seen(args).completed, 0) << "the engine waits while the dialog is open";
  EXPECT_TRUE(seen(args).handled);

  // The answer is UTF-8 and the engine's path UTF-16, so the two bytes C3 A9 come back as the
  // single unit 00E9. The literal is split because the e that follows would otherwise be read as
  // part of the hex escape.
  m_dialogs.open(DialogAnswer{DialogAnswer::Form::local_path, "D:\\Donn\xC3\xA9""es\\rapport.csv"});
  EXPECT_EQ(seen(args).result_path, L"D:\\Donn\u00E9es\\rapport.csv");
  EXPECT_FALSE(seen(args).cancelled);
  EXPECT_EQ(seen(args).completed, 1);
}

TEST_F(Download, ACancelledDialogCancelsTheDownload) {
  const auto args = start(L"C:\\Users\\moi\\Downloads\\a.csv");
  m_dialogs.open(DialogAnswer{});
  EXPECT_TRUE(seen(args).cancelled);
  // The deferral is completed on a cancel as well, or the engine would go on waiting.
  EXPECT_EQ(seen(args).completed, 1);
}

TEST_F(Download, ANameTheServerMadeUpIsMadeSafeToOffer) {
  // The folder is dropped from the proposal and the control character U+0001 becomes an
  // underscore. The empty proposal after it leaves no file name to offer, so a fixed French one
  // takes its place.
  start(L"C:\\Users\\moi\\Downloads\\a\u0001b.csv");
  start(L"");
  ASSERT_EQ(m_dialogs.requests.size(), 2u);
  EXPECT_EQ(m_dialogs.requests[0].suggested_name, "a_b.csv");
  EXPECT_EQ(m_dialogs.requests[1].suggested_name, "t\xC3\xA9l\xC3\xA9" "chargement");
}

TEST_F(Download, WithoutAWayToWaitForTheUserNothingIsSavedUnasked) {
  const auto args = start(L"C:\\a.csv", false);
  // With no deferral the event ends before a dialog could be answered, so the download is
  // cancelled and no dialog is shown.
  EXPECT_TRUE(seen(args).cancelled);
  EXPECT_TRUE(m_dialogs.requests.empty());
}

TEST(DownloadProblem, SaysWhatBrokeTheDownloadOff) {
  // The user's own cancel is no problem to report, so it yields nothing; the other reasons tested
  // are grouped into destination, network and other.
  EXPECT_EQ(download_problem_of(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED), std::nullopt);
  EXPECT_EQ(download_problem_of(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE), DownloadProblem::destination);
  EXPECT_EQ(download_problem_of(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_DISCONNECTED), DownloadProblem::network);
  EXPECT_EQ(download_problem_of(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_MALICIOUS), DownloadProblem::other);
}

}  // namespace
}  // namespace brindlex::windows
