// The Windows window on its own, without the engine: its first size, its
// smallest size, and what it tells its owner.

#include "host/webview2/window/main_window.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "shell/window_sizes.hpp"

namespace brindlex::windows {
namespace {

void pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(MainWindow, OpensAtTheFirstSizeThatFitsTheScreen) {
  MainWindow window(MainWindowEvents{});
  if (window.handle() == nullptr) GTEST_SKIP() << "pas de fenêtre possible ici (erreur " << GetLastError() << ")";
  RECT client{};
  ASSERT_TRUE(GetClientRect(window.handle(), &client));
  const double scale = GetDpiForWindow(window.handle()) / 96.0;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window.handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  // Never larger than the work area, and the first size when it fits.
  EXPECT_LE(client.right, monitor.rcWork.right - monitor.rcWork.left);
  EXPECT_LE(client.bottom, monitor.rcWork.bottom - monitor.rcWork.top);
  if (monitor.rcWork.right - monitor.rcWork.left > 1400 * scale && monitor.rcWork.bottom - monitor.rcWork.top > 900 * scale) {
    EXPECT_NEAR(client.right, initial_content_size.width * scale, 2);
    EXPECT_NEAR(client.bottom, initial_content_size.height * scale, 2);
  }
  MINMAXINFO limits{};
  SendMessageW(window.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT outer{};
  GetWindowRect(window.handle(), &outer);
  const int frame_width = (outer.right - outer.left) - client.right;
  EXPECT_GE(limits.ptMinTrackSize.x - frame_width, 400);
}

TEST(MainWindow, TheOwnerDecidesTheCloseAndHearsTheWindowGo) {
  int close_requests = 0;
  int gone = 0;
  MainWindow window(MainWindowEvents{nullptr, [&] { ++close_requests; }, [&] { ++gone; }});
  if (window.handle() == nullptr) GTEST_SKIP() << "pas de fenêtre possible ici";
  SendMessageW(window.handle(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(close_requests, 1);
  EXPECT_NE(window.handle(), nullptr) << "still there: the owner has not said yes";
  window.close();
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(window.handle(), nullptr);
}

// What the owner hands on to the engine: the keyboard when the window
// gets it, its moves, its minimising, and the session's end, which it may
// hold while the saves finish.
TEST(MainWindow, TellsItsOwnerOfFocusMovesMinimisingAndTheSessionsEnd) {
  int focused = 0;
  int moved = 0;
  std::vector<bool> visible;
  std::vector<LPARAM> ending;
  std::vector<bool> ended;
  MainWindowEvents events;
  events.focused = [&] { ++focused; };
  events.moved = [&] { ++moved; };
  events.visibility = [&](bool shown) { visible.push_back(shown); };
  MainWindow window(std::move(events));
  if (window.handle() == nullptr) GTEST_SKIP() << "pas de fenêtre possible ici";
  window.set_session_events(
      [&](LPARAM flags) {
        ending.push_back(flags);
        return flags != 0;
      },
      [&](bool end) { ended.push_back(end); });
  SendMessageW(window.handle(), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(focused, 1);
  // Activation gives the window the keyboard, which goes on to the page.
  SendMessageW(window.handle(), WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
  EXPECT_EQ(focused, 2);
  SendMessageW(window.handle(), WM_MOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(moved, 1);
  SendMessageW(window.handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  SendMessageW(window.handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  SendMessageW(window.handle(), WM_SETFOCUS, 0, 0);  // minimised: not the page's yet
  EXPECT_EQ(focused, 2);
  SendMessageW(window.handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
  EXPECT_EQ(visible, (std::vector<bool>{false, true}));
  EXPECT_EQ(SendMessageW(window.handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(window.handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CRITICAL), TRUE);
  SendMessageW(window.handle(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(ending, (std::vector<LPARAM>{0, ENDSESSION_CRITICAL}));
  EXPECT_EQ(ended, std::vector<bool>{true});
}

TEST(MainWindow, WithoutAnOwnerDecisionTheCloseButtonCloses) {
  int gone = 0;
  MainWindow window(MainWindowEvents{nullptr, nullptr, [&] { ++gone; }});
  if (window.handle() == nullptr) GTEST_SKIP() << "pas de fenêtre possible ici";
  SendMessageW(window.handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(window.handle(), nullptr);
}

}  // namespace
}  // namespace brindlex::windows
