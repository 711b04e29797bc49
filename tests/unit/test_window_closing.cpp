// The Windows close sequence, with a stand-in view for the engine and a
// real (hidden) window for the page's timer. The stand-in behaves as the
// WebMessageReceived reference page says: messages a script posts are not
// sequenced with its ExecuteScript completion, so the departure script's
// own message comes on its own, after the completion or before it.

#include "host/webview2/safeguards/window_closing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace brindlex::windows {
namespace {

// Keeps the script the closing runs, and answers it when the test says.
struct StandInView final : BrowserView {
  void fit(RECT) override {}
  void navigate(const std::string&) override {}
  void run_script(const std::wstring& script, std::move_only_function<void(HRESULT, std::string)> done) override {
    scripts.push_back(script);
    pending = std::move(done);
  }
  void answer(HRESULT result, std::string json) {
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(result, std::move(json));
  }
  bool uploads_arriving() const override { return uploading; }
  std::vector<std::wstring> scripts;
  std::move_only_function<void(HRESULT, std::string)> pending;
  bool uploading = false;
};

class Closing : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_closing.emplace(
        m_view, m_window, [this](std::move_only_function<void()> task) { m_later.push_back(std::move(task)); },
        [this] { ++m_closed; },
        [this](HWND) {
          ++m_questions;
          return m_user_quits;
        },
        [this](HWND, bool hold) { m_holds.push_back(hold); }, [this] { return m_writing; });
  }
  void TearDown() override {
    m_closing.reset();
    DestroyWindow(m_window);
  }

  // What the window's loop would do next: its later tasks, then its timers.
  void run_later() {
    auto tasks = std::move(m_later);
    m_later.clear();
    for (auto& task : tasks) task();
  }
  bool wait_for_timer() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message{};
    while (std::chrono::steady_clock::now() < until) {
      if (PeekMessageW(&message, m_window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        m_closing->timer(message.wParam);
        return true;
      }
      Sleep(20);
    }
    return false;
  }
  // The page's pagehide and unload handlers have run, and what they sent
  // has come: the script's completion first, then its last message.
  void page_departed() {
    ASSERT_FALSE(m_view.scripts.empty());
    EXPECT_NE(m_view.scripts.back().find(L"pagehide"), std::wstring::npos);
    EXPECT_EQ(m_closed, 0) << "not before the page has taken its leave";
    m_view.answer(S_OK, "true");
    run_later();
    EXPECT_EQ(m_closed, 0) << "the completion says nothing of the messages the handlers sent";
    m_closing->departed();
    EXPECT_EQ(m_closed, 0) << "never inside the engine's callback";
    run_later();
  }

  HWND m_window = nullptr;
  StandInView m_view;
  std::vector<std::move_only_function<void()>> m_later;
  int m_closed = 0;
  int m_questions = 0;
  bool m_user_quits = false;
  std::vector<bool> m_holds;
  bool m_writing = false;
  std::optional<WindowClosing> m_closing;
};

TEST_F(Closing, APageThatAllowsClosesWithoutAQuestion) {
  m_closing->requested();
  ASSERT_EQ(m_view.scripts.size(), 1u);
  EXPECT_NE(m_view.scripts[0].find(L"beforeunload"), std::wstring::npos);
  m_view.answer(S_OK, "false");
  run_later();
  page_departed();
  EXPECT_EQ(m_closed, 1);
  EXPECT_EQ(m_questions, 0);
}

TEST_F(Closing, APageThatObjectsLeavesItToTheUser) {
  m_closing->requested();
  m_view.answer(S_OK, "true");
  EXPECT_EQ(m_questions, 0) << "never asked inside the engine's callback";
  run_later();
  EXPECT_EQ(m_questions, 1);
  EXPECT_EQ(m_closed, 0) << "the user stayed";

  // Asked again on the next close, and this time the user quits.
  m_user_quits = true;
  m_closing->requested();
  ASSERT_EQ(m_view.scripts.size(), 2u);
  m_view.answer(S_OK, "true");
  run_later();
  EXPECT_EQ(m_questions, 2);
  page_departed();
  EXPECT_EQ(m_closed, 1);
}

// Log-off with unsaved work: the session is held while the user is asked
// (WM_QUERYENDSESSION answered FALSE, with ShutdownBlockReasonCreate). A
// user who stays lets it go (ShutdownBlockReasonDestroy): otherwise the
// system's list of programs holding the session keeps naming this one,
// "finishing its saves", at every later log-off attempt.
TEST_F(Closing, ALogOffTheUserRefusesLetsTheSessionGo) {
  m_closing->session_ending();
  EXPECT_EQ(m_holds, std::vector<bool>{true});
  EXPECT_TRUE(m_view.scripts.empty()) << "nothing is asked inside WM_QUERYENDSESSION";
  run_later();
  ASSERT_EQ(m_view.scripts.size(), 1u);
  m_view.answer(S_OK, "true");
  run_later();
  EXPECT_EQ(m_questions, 1);
  EXPECT_EQ(m_holds, (std::vector<bool>{true, false})) << "the user stayed";
  EXPECT_EQ(m_closed, 0);

  // The next attempt, where the user quits: held until the window goes.
  m_user_quits = true;
  m_closing->session_ending();
  run_later();
  m_view.answer(S_OK, "true");
  run_later();
  page_departed();
  EXPECT_EQ(m_closed, 1);
  EXPECT_EQ(m_holds, (std::vector<bool>{true, false, true}));
}

// Log-off while a save is being written: once the window has gone, the
// system ends the process (its hold, ShutdownBlockReasonCreate, goes with
// the window), so the window stays until the write is done.
TEST_F(Closing, ALogOffWaitsForTheSavesBeingWrittenBeforeTheWindowGoes) {
  m_writing = true;
  m_closing->session_ending();
  run_later();
  m_view.answer(S_OK, "false");
  run_later();
  page_departed();
  EXPECT_EQ(m_closed, 0) << "a save is still being written";
  ASSERT_TRUE(wait_for_timer());
  run_later();
  EXPECT_EQ(m_closed, 0);
  m_writing = false;
  ASSERT_TRUE(wait_for_timer());
  run_later();
  EXPECT_EQ(m_closed, 1);
  EXPECT_EQ(m_holds, std::vector<bool>{true});
}

// An ordinary close does not wait for the writes: the program finishes
// them after its window has gone, and nothing ends it meanwhile.
TEST_F(Closing, AnOrdinaryCloseLeavesTheWritesToTheProgramsEnd) {
  m_writing = true;
  m_closing->requested();
  m_view.answer(S_OK, "false");
  run_later();
  page_departed();
  EXPECT_EQ(m_closed, 1);
}

TEST_F(Closing, AScriptThatFailsCountsAsObjecting) {
  m_user_quits = true;
  m_closing->requested();
  m_view.answer(E_FAIL, "");
  run_later();
  EXPECT_EQ(m_questions, 1);
  page_departed();
  EXPECT_EQ(m_closed, 1);
}

TEST_F(Closing, APageThatHangsInItsLeaveStillLetsTheWindowGo) {
  m_closing->requested();
  m_view.answer(S_OK, "false");
  ASSERT_EQ(m_view.scripts.size(), 2u);
  ASSERT_TRUE(wait_for_timer());
  run_later();
  EXPECT_EQ(m_closed, 1);
  m_view.answer(S_OK, "true");  // too late: closed once only
  m_closing->departed();
  run_later();
  EXPECT_EQ(m_closed, 1);
}

TEST_F(Closing, TheDepartureMessageMayComeBeforeTheScriptsCompletion) {
  m_closing->requested();
  m_view.answer(S_OK, "false");
  ASSERT_EQ(m_view.scripts.size(), 2u);
  m_closing->departed();
  run_later();
  EXPECT_EQ(m_closed, 1);
  m_view.answer(S_OK, "true");
  run_later();
  EXPECT_EQ(m_closed, 1);
}

TEST_F(Closing, ADepartureMessageOutsideTheCloseChangesNothing) {
  m_closing->departed();  // a page may post the same text at any time
  run_later();
  EXPECT_EQ(m_closed, 0);
  EXPECT_TRUE(m_view.scripts.empty());
}

TEST_F(Closing, ASaveStillBeingPostedHoldsTheWindowUntilItHasCome) {
  m_closing->requested();
  m_view.answer(S_OK, "false");
  m_view.uploading = true;
  m_view.answer(S_OK, "true");
  m_closing->departed();
  run_later();
  EXPECT_EQ(m_closed, 0) << "its content is still on its way";
  m_view.uploading = false;
  ASSERT_TRUE(wait_for_timer());
  run_later();
  EXPECT_EQ(m_closed, 1);
}

TEST_F(Closing, APageThatNeverAnswersIsNotWaitedForForever) {
  m_closing->requested();
  m_closing->requested();  // a second click while the page is asked changes nothing
  EXPECT_EQ(m_view.scripts.size(), 1u);
  ASSERT_TRUE(wait_for_timer());
  run_later();
  EXPECT_EQ(m_questions, 1);
  // The page's late answer no longer decides anything.
  m_view.answer(S_OK, "false");
  run_later();
  EXPECT_EQ(m_closed, 0);
}

TEST_F(Closing, AnAnswerAfterTheWindowHasGoneIsDropped) {
  m_closing->requested();
  m_closing.reset();
  m_view.answer(S_OK, "false");
  run_later();
  EXPECT_EQ(m_closed, 0);
}

}  // namespace
}  // namespace brindlex::windows
