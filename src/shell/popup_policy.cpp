#include "shell/popup_policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace brindlex {
namespace {

std::string lower_scheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  std::string scheme(address.substr(0, colon == std::string_view::npos ? 0 : colon));
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

}  // namespace

PopupOutcome decide_popup(const PopupRequest& request) {
  // Links with a new-window target belong to the link hand-off; whatever it
  // leaves (Alt held, the middle button, other schemes) stays unopened.
  if (!request.user_gesture || !request.by_script || request.opener == PageClass::other) return PopupOutcome::blocked;

  const std::string scheme = lower_scheme(request.address);
  if (scheme == "mailto" || scheme == "tel") return PopupOutcome::desktop_handler;
  // Web pages and the blank page a sign-in flow fills in afterwards; never
  // the built-in pages or local files.
  if (scheme == "http" || scheme == "https" || request.address.empty() || request.address == "about:blank") {
    return PopupOutcome::in_app_window;
  }
  return PopupOutcome::blocked;
}

}  // namespace brindlex
