#pragma once
// Leaving the page while it is still sending the content of a save would
// lose that save: the window's page then waits, saying so, until the
// content has arrived (a bounded moment), before it goes. What the page
// sends as it goes (pagehide, unload) travels whole and needs no wait.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/signal_connection.hpp"
#include "host/gtk/widgets/saving_notice.hpp"

namespace brindlex::host {

class NavigationHold {
 public:
  // `uploads_arriving` tells whether a page of `view` is still sending
  // the content of a save.
  NavigationHold(WebKitWebView* view, GtkOverlay* overlay, std::function<bool()> uploads_arriving);
  NavigationHold(const NavigationHold&) = delete;
  NavigationHold& operator=(const NavigationHold&) = delete;
  ~NavigationHold();

  // How long a departure waits at most; a save still incomplete then is
  // lost, and the user told so.
  static constexpr std::chrono::seconds patience{30};

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  bool still_waiting() const;
  void release();

  std::function<bool()> m_uploads_arriving;
  SavingNotice m_notice;
  std::vector<GObjectPtr<WebKitPolicyDecision>> m_held;
  std::optional<std::chrono::steady_clock::time_point> m_since;
  guint m_timer = 0;
  SignalConnection m_policy;
};

}  // namespace brindlex::host
