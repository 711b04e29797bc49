// The Windows window on its own, without the engine: its first size, its
// smallest size, and what it tells its owner.

#include "host/webview2/window/main_window.hpp"

#include <gtest/gtest.h>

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
