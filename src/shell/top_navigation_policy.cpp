#include "shell/top_navigation_policy.hpp"

namespace brindlex {

bool is_top_navigation_allowed(const TopNavigation& navigation) {
  // Only the application's page is kept: the built-in pages hold no
  // stranger, and a stranger's page is its own.
  if (navigation.top != PageClass::trusted_server || navigation.reload_or_history) return true;
  // The application itself, or a frame of its own origin.
  if (navigation.initiator && navigation.initiator == navigation.top_origin) return true;
  if (!navigation.user_gesture || !navigation.input_origin) return false;
  // A stranger on the user's click in its own document (a link with
  // target="_top"); without a Referer, only the application's click.
  if (navigation.initiator) return navigation.input_origin == navigation.initiator;
  return navigation.input_page == PageClass::trusted_server;
}

}  // namespace brindlex
