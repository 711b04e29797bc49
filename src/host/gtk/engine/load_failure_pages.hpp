#pragma once
// The program's own page, in French, wherever the window fails to show
// a page: the server cannot be reached, its certificate is not valid, or
// it answers an HTTP error with nothing to show. The page retries by
// itself, sooner when the desktop reports a change of network.

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/failure_page_book.hpp"
#include "shell/load_failure.hpp"
#include "host/gtk/bridge/event_hub.hpp"
#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {

// Delivered to the window's built-in page when the desktop's network
// changes and is available.
inline constexpr std::string_view network_changed_event = "brindlex://network-changed";

class LoadFailurePages {
 public:
  // The pages shown are filed in `book`, which the embedded scheme serves
  // them from.
  LoadFailurePages(WebKitWebView* view, EventHub& events, FailurePageBook& book);
  LoadFailurePages(const LoadFailurePages&) = delete;
  LoadFailurePages& operator=(const LoadFailurePages&) = delete;
  ~LoadFailurePages();

 private:
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags,
                                gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);

  void show(const LoadFailure& failure, const std::string& address);
  void check_http_answer();
  void forget_failures();

  WebKitWebView* m_view;
  EventHub& m_events;
  FailurePageBook& m_book;
  GObjectPtr<GNetworkMonitor> m_monitor;
  gulong m_monitor_handler = 0;
  bool m_load_failed = false;     // the current load ended on a failure page
  std::string m_failing_address;  // failures in a row are counted per address
  int m_failures_in_a_row = 0;
  std::shared_ptr<LoadFailurePages*> m_self = std::make_shared<LoadFailurePages*>(this);  // for late answers
};

}  // namespace brindlex::host
