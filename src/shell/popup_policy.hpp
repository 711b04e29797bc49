#pragma once
// What becomes of a page's request for a new window (`window.open`).

#include <string_view>

#include "bridge/access_policy.hpp"

namespace brindlex {

enum class PopupOutcome {
  in_app_window,    // a window of the program, sharing the session, with window.opener
  desktop_handler,  // mailto: and tel: go to the desktop's handler, as the link hand-off does
  blocked,          // the engine's popup blocking stands: window.open answers null
};

struct PopupRequest {
  PageClass opener;   // the page that asks, by its own origin
  bool user_gesture;  // asked while handling a click or a key
  bool by_script;     // window.open, rather than a link's or a form's target
  std::string_view address;
};

PopupOutcome decide_popup(const PopupRequest& request);

}  // namespace brindlex
