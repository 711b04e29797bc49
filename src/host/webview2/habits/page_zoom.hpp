#pragma once
// Page zoom on Windows, in the same steps as on Linux (shell/zoom_levels),
// kept between runs in the same one-line file, "zoom", in the program's
// data folder. Ctrl with +, - and 0 step through the levels (the view's
// one key handler hands them here). The engine's own zoom, Ctrl with the
// wheel, is the page's for this visit only (the ZoomFactor reference: it
// may change with the page) and is not kept as the level.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "host/webview2/com/event_subscription.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

enum class ZoomKey { zoom_in, zoom_out, reset };

// The zoom key that a key press is, if any: `key` a virtual-key code,
// with Ctrl held (Shift may be, for "+" on some layouts) and Alt not.
std::optional<ZoomKey> zoom_key_of(UINT key, bool ctrl, bool alt);

class PageZoom {
 public:
  // `file`: where the level is kept; none, and it lasts for this run only.
  explicit PageZoom(std::optional<std::string> file);
  // Writes the level the user stopped at, if it changed.
  ~PageZoom();
  PageZoom(const PageZoom&) = delete;
  PageZoom& operator=(const PageZoom&) = delete;

  void attach(ICoreWebView2Controller* controller);
  double level() const { return m_level; }
  void step(ZoomKey key);

 private:
  void set(double level);

  std::optional<std::string> m_file;
  double m_level;
  double m_saved;
  ComPtr<ICoreWebView2Controller> m_controller;
};

}  // namespace brindlex::windows
