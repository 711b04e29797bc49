#pragma once
// What keeps the user from losing work or getting stuck in the window:
// the program's own pages for load failures and crashed pages, the sign
// that a server is slow to answer, the question before closing, a page
// kept until the save it is sending has arrived, and
// downloads that never touch a file without the user.

#include "host/gtk/safeguards/close_guard.hpp"
#include "host/gtk/widgets/connection_indicator.hpp"
#include "host/gtk/safeguards/crash_recovery.hpp"
#include "host/gtk/safeguards/navigation_hold.hpp"
#include "host/gtk/habits/downloads.hpp"
#include "host/gtk/bridge/event_hub.hpp"
#include "host/gtk/engine/load_failure_pages.hpp"
#include "host/gtk/bridge/file_work_queue.hpp"
#include "host/gtk/widgets/main_window.hpp"

namespace brindlex::host {

struct Safeguards {
  Safeguards(WebKitWebContext* context, const MainWindow& main, EventHub& events, FailurePageBook& failure_pages,
             FileWorkQueue& files, std::function<bool()> uploads_arriving)
      : close(main.window, main.web_view, main.overlay, files, uploads_arriving),
        departures(main.web_view, main.overlay, std::move(uploads_arriving)),
        failures(main.web_view, events, failure_pages),
        connecting(main.web_view, main.overlay),
        crashes(main.web_view, [this] { return close.closing(); }, failure_pages),
        downloads(context, main.window, main.overlay) {}

  CloseGuard close;
  NavigationHold departures;
  LoadFailurePages failures;
  ConnectionIndicator connecting;
  CrashRecovery crashes;
  Downloads downloads;
};

}  // namespace brindlex::host
