/*
 * Fits a window and its web view with the browser habits in one call, equip, which passes the same
 * zoom, notification and popup objects to each pair it is given.
 */
#include "host/gtk/habits/browser_features.hpp"

#include "host/gtk/habits/browser_keys.hpp"
#include "host/gtk/habits/desktop_links.hpp"
#include "host/gtk/bridge/input_frames.hpp"
#include "host/gtk/habits/permission_requests.hpp"
#include "host/gtk/habits/top_navigation_guard.hpp"

namespace brindlex::host {

// The callback captures this and reaches m_zoom and m_notifications, which are declared before
// m_popups and so already built; the deleted copy operations keep that address valid.
BrowserFeatures::BrowserFeatures(std::optional<Origin> trusted_server, BridgeInstaller install_bridge,
                                 AddressHandOff hand_off)
    : m_popups{std::move(trusted_server), std::move(install_bridge),
               [this](GtkWindow* window, WebKitWebView* view) { equip(window, view); }, std::move(hand_off)} {}

void BrowserFeatures::equip(GtkWindow* window, WebKitWebView* view) {
  watch_input_frames(view, m_popups.trusted_server);
  m_zoom.attach(view);
  add_browser_keys(window, view, m_zoom);
  answer_permission_requests(view);
  guard_top_navigations(view, m_popups.trusted_server);
  m_notifications.attach(window, view);
  allow_popups(view, m_popups);
  keep_desktop_links_out(view, m_popups);
}

}  // namespace brindlex::host
