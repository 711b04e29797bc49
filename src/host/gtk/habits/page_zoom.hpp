#pragma once
// One zoom level for every page of the program, kept between runs in a
// small file of the program's data folder. The file is written once the
// level has settled (a wheel turn is many steps), and at the latest when
// a window or the program goes.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace brindlex::host {

class PageZoom {
 public:
  // Reads the level kept in the program's data folder; a missing or
  // unreadable file means 100 %.
  PageZoom();
  // The same, with the level kept in `file`.
  explicit PageZoom(std::string file);
  PageZoom(const PageZoom&) = delete;
  PageZoom& operator=(const PageZoom&) = delete;
  ~PageZoom();

  // `view` takes the current level and every later change.
  void attach(WebKitWebView* view);

  void zoom_in();
  void zoom_out();
  void reset();

  // How long the level must stay unchanged before it is written.
  static constexpr guint settle_ms = 500;

 private:
  void set(double level);
  // Writes the level if a change is still waiting for it.
  void save_pending();
  void write_level() const;

  std::string m_file;
  double m_level;
  guint m_save_timer = 0;  // a change waits to be written while set
  std::vector<WebKitWebView*> m_views;  // weak: each leaves the list when destroyed
};

}  // namespace brindlex::host
