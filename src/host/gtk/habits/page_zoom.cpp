#include "host/gtk/habits/page_zoom.hpp"

#include <algorithm>
#include <utility>

#include "base/file_reader.hpp"
#include "base/identity.hpp"
#include "shell/zoom_levels.hpp"
#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {
namespace {

std::string zoom_file() {
  const GCharPtr path(g_build_filename(g_get_user_data_dir(), std::string(app_identifier).c_str(), "zoom", nullptr));
  return path.get();
}

double read_level(const std::string& file) {
  // Never a pipe or a device: either would hold the start or never end.
  const auto text = read_regular_file(file, zoom_file_limit);
  return text ? parse_zoom_level(*text).value_or(default_zoom) : default_zoom;
}

}  // namespace

PageZoom::PageZoom() : PageZoom(zoom_file()) {}

PageZoom::PageZoom(std::string file) : m_file(std::move(file)), m_level(read_level(m_file)) {}

PageZoom::~PageZoom() {
  for (WebKitWebView* view : m_views) g_signal_handlers_disconnect_by_data(view, this);
  save_pending();
}

void PageZoom::attach(WebKitWebView* view) {
  webkit_web_view_set_zoom_level(view, m_level);
  m_views.push_back(view);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                     auto& zoom = *static_cast<PageZoom*>(self);
                     std::erase(zoom.m_views, WEBKIT_WEB_VIEW(widget));
                     zoom.save_pending();
                   }),
                   this);
}

void PageZoom::zoom_in() { set(brindlex::zoom_in(m_level)); }
void PageZoom::zoom_out() { set(brindlex::zoom_out(m_level)); }
void PageZoom::reset() { set(default_zoom); }

void PageZoom::set(double level) {
  if (level == m_level) return;
  m_level = level;
  for (WebKitWebView* view : m_views) webkit_web_view_set_zoom_level(view, level);

  // Each change starts the wait again: only the level the user stops at
  // is written, once, not every step of the way there.
  if (m_save_timer != 0) g_source_remove(m_save_timer);
  m_save_timer = g_timeout_add(settle_ms, +[](gpointer self) -> gboolean {
    auto& zoom = *static_cast<PageZoom*>(self);
    zoom.m_save_timer = 0;
    zoom.write_level();
    return G_SOURCE_REMOVE;
  }, this);
}

void PageZoom::save_pending() {
  if (m_save_timer == 0) return;
  g_source_remove(m_save_timer);
  m_save_timer = 0;
  write_level();
}

// A level that cannot be kept still applies for this run.
void PageZoom::write_level() const {
  const GCharPtr folder(g_path_get_dirname(m_file.c_str()));
  g_mkdir_with_parents(folder.get(), 0700);
  const std::string text = format_zoom_level(m_level);
  g_file_set_contents(m_file.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace brindlex::host
