/*
 * Judges each navigation request as it is made and enforces the verdict when the top frame's
 * response arrives. Both come through the view's decide-policy signal: a navigation action is only
 * judged and noted with its address, and a main-frame response takes the newest note for its own
 * address and is dropped if that was a refusal. The notes live in a Guard attached to the view.
 */
#include "host/gtk/habits/top_navigation_guard.hpp"

#include <libsoup/soup.h>

#include <deque>
#include <string>

#include "shell/top_navigation_policy.hpp"
#include "host/gtk/bridge/input_frames.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/bridge/engine_origin.hpp"

namespace brindlex::host {
namespace {

constexpr const char* state_key = "brindlex-top-navigation-guard";
// Navigation requests of any frame (the engine does not say which),
// waiting to be matched with the top frame's response they may lead to.
constexpr std::size_t remembered_requests = 16;

// The verdict is fixed when the request is made, while its gesture, its Referer and the input
// document can be read.
struct Request {
  std::string address;
  bool allowed;
};

struct Guard {
  const std::optional<Origin>& trusted_server;
  std::deque<Request> requests;
};

bool is_reload_or_history(WebKitNavigationType type) {
  return type == WEBKIT_NAVIGATION_TYPE_RELOAD || type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD ||
         type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
}

void remember(WebKitWebView* view, WebKitNavigationPolicyDecision* decision, Guard& guard) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer = headers != nullptr ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const auto top = committed_top_origin(view);
  const auto input = asking_document(view);
  // top is tested before the comparison, because an empty top would equal an empty trusted_server
  // and pass for the trusted page. Without a Referer the initiator stays empty.
  const TopNavigation navigation{
      .top = top && top == guard.trusted_server ? PageClass::trusted_server
             : top && is_embedded_origin(*top)  ? PageClass::embedded
                                                : PageClass::other,
      .top_origin = top,
      .reload_or_history = is_reload_or_history(webkit_navigation_action_get_navigation_type(action)),
      .initiator = referrer != nullptr ? engine_origin_of(referrer) : std::nullopt,
      .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
      .input_origin = input ? parse_origin(input->origin) : std::nullopt,
      .input_page = asking_document_class(view),
  };
  const char* address = webkit_uri_request_get_uri(request);
  guard.requests.push_back({address != nullptr ? address : "", is_top_navigation_allowed(navigation)});
  // A seventeenth note pushes out the oldest, so frames that keep navigating cannot grow the list.
  if (guard.requests.size() > remembered_requests) guard.requests.pop_front();
}

// The response of the top frame's page: a refused navigation ends here,
// before anything of it is shown, and the page that was there stays.
gboolean on_response(WebKitResponsePolicyDecision* decision, Guard& guard) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  const std::string address = uri != nullptr ? uri : "";
  // Newest first: if the same address was allowed earlier and refused last, the refusal counts.
  for (auto request = guard.requests.rbegin(); request != guard.requests.rend(); ++request) {
    if (request->address != address) continue;
    const bool allowed = request->allowed;
    // The verdict is copied out first, since clearing the list invalidates the iterator.
    guard.requests.clear();
    if (allowed) return FALSE;
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  return FALSE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& guard = *static_cast<Guard*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return on_response(WEBKIT_RESPONSE_POLICY_DECISION(decision), guard);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    remember(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision), guard);
  }
  return FALSE;
}

}  // namespace

// Call it once per view: a second call would replace the stored Guard and delete it while the
// first handler still points to it.
void guard_top_navigations(WebKitWebView* view, const std::optional<Origin>& trusted_server) {
  auto* guard = new Guard{trusted_server, {}};
  g_object_set_data_full(G_OBJECT(view), state_key, guard, [](gpointer data) { delete static_cast<Guard*>(data); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), guard);
}

}  // namespace brindlex::host
