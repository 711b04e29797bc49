#pragma once
// What each window of the program has, as a browser window would: keys
// and mouse buttons, one zoom level kept between runs, answers to
// permission requests, desktop notifications, and popups, which get all
// of it in turn.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "bridge/origin.hpp"
#include "host/gtk/habits/desktop_notifications.hpp"
#include "host/gtk/habits/page_zoom.hpp"
#include "host/gtk/habits/popup_windows.hpp"

namespace brindlex::host {

class BrowserFeatures {
 public:
  BrowserFeatures(std::optional<Origin> trusted_server, BridgeInstaller install_bridge, AddressHandOff hand_off);
  BrowserFeatures(const BrowserFeatures&) = delete;
  BrowserFeatures& operator=(const BrowserFeatures&) = delete;

  // Must outlive `window`.
  void equip(GtkWindow* window, WebKitWebView* view);

 private:
  PageZoom m_zoom;
  DesktopNotifications m_notifications;
  PopupServices m_popups;
};

}  // namespace brindlex::host
