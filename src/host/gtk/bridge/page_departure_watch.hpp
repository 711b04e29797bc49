#pragma once
// Tells its owner whenever a view's page is left: a new document is
// committed in the main frame, or the web process ends. What belonged to
// the page (queued calls, transfer tickets) is dropped then.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "host/gtk/signal_connection.hpp"

namespace brindlex::host {

class PageDepartureWatch {
 public:
  PageDepartureWatch() = default;
  PageDepartureWatch(WebKitWebView* view, std::function<void()> on_departure);

 private:
  // Kept at one address for the handlers, however the watch is moved.
  std::unique_ptr<std::function<void()>> m_on_departure;
  SignalConnection m_commits;
  SignalConnection m_process_ends;
};

}  // namespace brindlex::host
