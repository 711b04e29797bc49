/*
 * Connects one callback to two signals of a web view, so that it runs both when a new document is
 * committed and when the web process ends.
 */
#include "host/gtk/bridge/page_departure_watch.hpp"

namespace brindlex::host {

PageDepartureWatch::PageDepartureWatch(WebKitWebView* view, std::function<void()> on_departure)
    : m_on_departure(std::make_unique<std::function<void()>>(std::move(on_departure))) {
  m_commits = SignalConnection(
      view, g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer call) {
                               // The other load stages are ignored: while a load has merely
                               // started, the old page is still there and keeps its work.
                               if (event == WEBKIT_LOAD_COMMITTED) (*static_cast<std::function<void()>*>(call))();
                             }),
                             m_on_departure.get()));
  m_process_ends = SignalConnection(
      view, g_signal_connect(view, "web-process-terminated",
                             G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer call) {
                               (*static_cast<std::function<void()>*>(call))();
                             }),
                             m_on_departure.get()));
}

}  // namespace brindlex::host
