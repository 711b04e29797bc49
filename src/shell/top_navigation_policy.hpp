#pragma once
// Whether a navigation may replace the application's page. The engine lets
// a frame of another origin that the user once clicked, or one running
// inside the user's click on another document, send the top to a page of
// its own; without an address bar the user could not tell. Such a
// navigation stands only on a click in the very document that makes it.

#include <optional>

#include "bridge/access_policy.hpp"
#include "bridge/origin.hpp"

namespace brindlex {

struct TopNavigation {
  PageClass top = PageClass::other;  // the committed top document, judged as callers are
  std::optional<Origin> top_origin;
  bool reload_or_history = false;  // the user's own keys and buttons, or the page's reload
  // The document that asks, as the request's Referer names it; nothing
  // when it names none (a no-referrer policy).
  std::optional<Origin> initiator;
  bool user_gesture = false;  // as the engine says
  // The document the user's latest input stands for (gesture_record.hpp),
  // when there is one.
  std::optional<Origin> input_origin;
  PageClass input_page = PageClass::other;
};

bool is_top_navigation_allowed(const TopNavigation& navigation);

}  // namespace brindlex
