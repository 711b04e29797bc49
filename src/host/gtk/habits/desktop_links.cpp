#include "host/gtk/habits/desktop_links.hpp"

#include <string>

#include "shell/desktop_schemes.hpp"
#include "host/gtk/bridge/committed_document.hpp"

namespace brindlex::host {
namespace {

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri != nullptr ? uri : "";
  const AddressKind kind = address_kind(address);
  if (kind == AddressKind::shown) return FALSE;
  const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  // The program's own pages lead on to the server's address, whatever it
  // is: one the window cannot show gets the failure page, which says why.
  const auto top = committed_top_origin(view);
  const bool own_page = !top || is_embedded_origin(*top);
  if (own_page && (kind == AddressKind::unshowable || !gesture)) return FALSE;
  webkit_policy_decision_ignore(decision);
  // Only on the user's click or key, and judged by the policy as a call of
  // the frame that got it.
  if (kind == AddressKind::desktop && gesture) {
    if (auto caller = asking_document(view)) static_cast<PopupServices*>(data)->hand_off(std::move(*caller), address);
  }
  return TRUE;
}

}  // namespace

void keep_desktop_links_out(WebKitWebView* view, PopupServices& services) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &services);
}

}  // namespace brindlex::host
