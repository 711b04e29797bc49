#pragma once
// One zoom level for every page of the program, kept between runs in a
// small file of the program's data folder.

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace brindlex::host {

class PageZoom {
 public:
  // Reads the kept level; a missing or unreadable file means 100 %.
  PageZoom();
  PageZoom(const PageZoom&) = delete;
  PageZoom& operator=(const PageZoom&) = delete;
  ~PageZoom();

  // `view` takes the current level and every later change.
  void attach(WebKitWebView* view);

  void zoom_in();
  void zoom_out();
  void reset();

 private:
  void set(double level);

  std::string m_file;
  double m_level;
  std::vector<WebKitWebView*> m_views;  // weak: each leaves the list when destroyed
};

}  // namespace brindlex::host
