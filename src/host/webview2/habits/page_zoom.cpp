/*
 * Maps Ctrl key presses to zoom steps and carries one level from a file to the web view and back.
 * The constructor reads the level, attach pushes it to the controller, and step goes through set,
 * which records the level and applies it. The destructor writes it only when it differs from the
 * one read. A step taken before attach is held in m_level and reaches the view once attach runs.
 */
#include "host/webview2/habits/page_zoom.hpp"

#include <filesystem>

#include "base/file_reader.hpp"
#include "base/file_writer.hpp"
#include "base/wide_text.hpp"
#include "host/webview2/habits/menus/shortcut_keys.hpp"
#include "shell/zoom_levels.hpp"

namespace brindlex::windows {
namespace {

double read_level(const std::optional<std::string>& file) {
  if (!file) return default_zoom;
  const auto text = read_regular_file(*file, zoom_file_limit);
  // Text that does not parse counts like a missing file, so the constructor gets a usable level
  // either way.
  return text ? parse_zoom_level(*text).value_or(default_zoom) : default_zoom;
}

}  // namespace

std::optional<ZoomKey> zoom_key_of(UINT key, bool ctrl, bool alt) {
  // Windows reports AltGr as Ctrl with Alt, so refusing Alt keeps characters typed with AltGr from
  // zooming.
  if (!ctrl || alt) return std::nullopt;
  switch (key) {
    case VK_OEM_PLUS:  // "=" and "+" on most layouts
    case VK_ADD:
      return ZoomKey::zoom_in;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      return ZoomKey::zoom_out;
    case '0':
    case VK_NUMPAD0:
      return ZoomKey::reset;
    default:
      return std::nullopt;
  }
}

// Relies on the members' declaration order: m_level is read from m_file after the move, and
// m_saved then copies it.
PageZoom::PageZoom(std::optional<std::string> file)
    : m_file(std::move(file)), m_level(read_level(m_file)), m_saved(m_level) {}

PageZoom::~PageZoom() {
  if (!m_file || m_level == m_saved) return;
  // A level that cannot be kept still applied for this run.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(wide_from_utf8(*m_file)).parent_path(), ignored);
  (void)write_whole_file(*m_file, format_zoom_level(m_level));
}

void PageZoom::attach(ICoreWebView2Controller* controller) {
  m_controller = com_share(controller);
  controller->put_ZoomFactor(m_level);
}

void PageZoom::step(ZoomKey key) {
  switch (key) {
    case ZoomKey::zoom_in: set(brindlex::zoom_in(m_level)); break;
    case ZoomKey::zoom_out: set(brindlex::zoom_out(m_level)); break;
    case ZoomKey::reset: set(default_zoom); break;
  }
}

void PageZoom::set(double level) {
  m_level = level;
  if (m_controller) m_controller->put_ZoomFactor(level);
}

}  // namespace brindlex::windows
