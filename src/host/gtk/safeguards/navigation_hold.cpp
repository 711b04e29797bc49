#include "host/gtk/safeguards/navigation_hold.hpp"

#include <string>

#include "shell/desktop_schemes.hpp"

namespace brindlex::host {
namespace {

// How often a held departure looks again whether the save has arrived.
constexpr guint poll_ms = 100;

}  // namespace

NavigationHold::NavigationHold(WebKitWebView* view, GtkOverlay* overlay, std::function<bool()> uploads_arriving)
    : m_uploads_arriving(std::move(uploads_arriving)), m_notice(overlay, SavingNotice::leaving_explanation) {
  m_policy = SignalConnection(view, g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this));
}

NavigationHold::~NavigationHold() {
  if (m_timer != 0) g_source_remove(m_timer);
}

// Every departure the engine would carry out (a reload, a link, the
// page's own location change, a frame's) waits while a save arrives: a
// frame's page may be the one sending it, and the top's going takes it.
gboolean NavigationHold::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
  auto& self = *static_cast<NavigationHold*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  if (self.m_held.empty() && !self.m_uploads_arriving()) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // What the window will not follow anyway is left to whoever turns it away.
  if (address_kind(uri != nullptr ? uri : "") != AddressKind::shown) return FALSE;
  self.m_held.push_back(retain(decision));
  if (!self.m_since) {
    self.m_since = std::chrono::steady_clock::now();
    self.m_notice.show();
  }
  if (self.m_timer == 0) {
    self.m_timer = g_timeout_add(poll_ms, +[](gpointer hold_data) -> gboolean {
      auto& hold = *static_cast<NavigationHold*>(hold_data);
      if (hold.still_waiting()) return G_SOURCE_CONTINUE;
      hold.m_timer = 0;
      hold.release();
      return G_SOURCE_REMOVE;
    }, &self);
  }
  return TRUE;
}

bool NavigationHold::still_waiting() const {
  return m_uploads_arriving() && std::chrono::steady_clock::now() - *m_since < patience;
}

// The departures go in the order they came; the engine drops those a
// later one has replaced.
void NavigationHold::release() {
  m_since.reset();
  m_notice.hide();
  auto held = std::move(m_held);
  m_held.clear();
  for (const auto& decision : held) webkit_policy_decision_use(decision.get());
}

}  // namespace brindlex::host
