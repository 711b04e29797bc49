#pragma once
// Windows that pages open with window.open: a sign-in through an identity
// provider, a helper window of the application. Each shares the session
// (cookies, storage) and the web process of the page that opened it, so
// window.opener works both ways, and closes on window.close(). Which
// requests open one is the popup policy's; the pages shown in it are
// judged by the access policy by their own origin, like any page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "bridge/origin.hpp"
#include "host/gtk/bridge/input_frames.hpp"

namespace brindlex::host {

// Places the bridge into the pages of a new window's web view, before its
// first load.
using BridgeInstaller = std::function<void(WebKitUserContentManager*, WebKitWebView*)>;
// What every window of the program gets once it holds its web view.
using ViewSetup = std::function<void(GtkWindow*, WebKitWebView*)>;
// Hands `url` to the link hand-off as the frame `caller` would.
using AddressHandOff = std::function<void(FrameIdentity caller, std::string url)>;

struct PopupServices {
  std::optional<Origin> trusted_server;
  BridgeInstaller install_bridge;
  ViewSetup set_up_view;
  AddressHandOff hand_off;
};

// Lets the pages of `view`, whose input frames are watched, open popups.
// `services` must outlive every window; `set_up_view` should call this
// for each popup in turn.
void allow_popups(WebKitWebView* view, PopupServices& services);

// Makes every popup opened from `parent`, and from those in turn, leave
// its page as closing it alone does, so that what its page saves as it
// goes lands before the window it belongs to is destroyed. Each goes
// within a bounded moment.
void leave_popups_of(GtkWindow* parent);
// Whether a popup window of the program is still open.
bool any_popup_open();

}  // namespace brindlex::host
