/*
 * Sorts a calling page into a class by its origins, then decides from that class, the window label
 * and the call name whether the call goes to the command table, to a host operation or nowhere.
 * classify_caller() applies classify_page() to the calling frame and to its ancestors, and its
 * result is what decide() expects. The functions keep no state: they depend on their arguments and
 * the constant tables alone. An origin that does not parse, or a top document that does not match,
 * ends in `other`, which decide() refuses.
 */
#include "bridge/access_policy.hpp"

#include <algorithm>
#include <array>

namespace brindlex {
namespace {

// Host operations granted to the built-in pages of the window `main`.
constexpr std::array<std::string_view, 97> embedded_grants{
    "host:app|name", "host:app|version", "host:app|identifier", "host:app|host_version",
    "host:app|package_type", "host:app|supports_multiple_windows", "host:app|register_listener",
    "host:app|remove_listener",
    "host:event|emit", "host:event|emit_to", "host:event|listen", "host:event|unlisten",
    "host:image|from_bytes", "host:image|from_path", "host:image|from_rgba", "host:image|rgba", "host:image|size",
    "host:menu|new", "host:menu|create_default", "host:menu|get", "host:menu|items", "host:menu|append",
    "host:menu|prepend", "host:menu|insert", "host:menu|remove", "host:menu|remove_at", "host:menu|popup",
    "host:menu|text", "host:menu|set_text", "host:menu|is_enabled", "host:menu|set_enabled",
    "host:menu|is_checked", "host:menu|set_checked", "host:menu|set_icon", "host:menu|set_accelerator",
    "host:menu|set_as_app_menu", "host:menu|set_as_window_menu", "host:menu|set_as_help_menu",
    "host:menu|set_as_windows_menu",
    "host:tray|new", "host:tray|get", "host:tray|remove", "host:tray|set_icon_path", "host:tray|set_icon_bytes",
    "host:tray|set_icon_image", "host:tray|set_menu", "host:tray|set_show_menu_on_left_click",
    "host:tray|set_temp_dir", "host:tray|set_title", "host:tray|set_tooltip", "host:tray|set_visible",
    "host:path|resolve_directory", "host:path|resolve", "host:path|join", "host:path|normalize",
    "host:path|dirname", "host:path|basename", "host:path|extname", "host:path|is_absolute",
    "host:resources|close",
    "host:webview|list", "host:webview|position", "host:webview|size", "host:webview|toggle_devtools",
    "host:window|title", "host:window|theme", "host:window|inner_position", "host:window|outer_position",
    "host:window|inner_size", "host:window|outer_size", "host:window|scale_factor", "host:window|current_monitor",
    "host:window|primary_monitor", "host:window|available_monitors", "host:window|monitor_from_point",
    "host:window|cursor_position", "host:window|list", "host:window|is_focused", "host:window|is_maximized",
    "host:window|is_minimized", "host:window|is_fullscreen", "host:window|is_visible", "host:window|is_decorated",
    "host:window|is_resizable", "host:window|is_closable", "host:window|is_maximizable",
    "host:window|is_minimizable", "host:window|is_enabled", "host:window|is_always_on_top",
    "host:window|activity_name", "host:window|scene_identifier", "host:window|toggle_maximize",
    "host:dialog|message", "host:dialog|open", "host:dialog|save",
    "host:opener|open_url", "host:opener|reveal_item_in_dir",
};

// The remote application gets only what alert() and the link
// interceptor need.
constexpr std::array<std::string_view, 2> trusted_server_grants{"host:dialog|message", "host:opener|open_url"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& grants, std::string_view name) {
  // Names are compared whole and byte for byte, so a grant for "host:menu|set_icon" does not cover
  // a longer name that begins the same way.
  return std::ranges::find(grants, name) != grants.end();
}

bool is_granted(std::string_view name, PageClass page) {
  switch (page) {
    case PageClass::embedded: return contains(embedded_grants, name);
    case PageClass::trusted_server: return contains(trusted_server_grants, name);
    case PageClass::other: return false;
  }
  // Reached only by a value outside the enumeration, which is granted nothing.
  return false;
}

// Whole-string match of a pattern in which '*' stands for any run of
// characters.
bool matches_glob(std::string_view pattern, std::string_view text) {
  // Two kinds of pattern can match: a text without a star, compared whole, and a prefix followed
  // by one star at the very end. "tel:*" has its star at 4 and a size of 5, so "tel:123" matches
  // on its first four characters, and so does "tel:" itself, as the run may be empty.
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == text;
  return text.starts_with(pattern.substr(0, star)) && star == pattern.size() - 1;
}

}  // namespace

// The span points at constants of this program, so it stays valid for as long as the program runs.
// The choice of table must stay the same as in is_granted(), or the list given here would differ
// from what decide() lets through.
std::span<const std::string_view> granted_host_operations(PageClass page) {
  switch (page) {
    case PageClass::embedded: return embedded_grants;
    case PageClass::trusted_server: return trusted_server_grants;
    case PageClass::other: return {};
  }
  return {};
}

std::optional<Origin> trusted_server_origin(std::optional<Origin> server_origin) {
  // No address and an address that is not a secure context give the same result: without an origin
  // here, classify_page() cannot return `trusted_server`.
  if (!server_origin || !is_secure_server_origin(*server_origin)) return std::nullopt;
  return server_origin;
}

PageClass classify_page(std::string_view frame_origin, const std::optional<Origin>& trusted_server) {
  const auto origin = parse_origin(frame_origin);
  if (!origin) return PageClass::other;
  // The embedded test comes first, so an origin that passed both tests would count as embedded.
  if (is_embedded_origin(*origin)) return PageClass::embedded;
  if (trusted_server && *origin == *trusted_server) return PageClass::trusted_server;
  return PageClass::other;
}

PageClass classify_caller(const CallerFrame& frame, const std::optional<Origin>& committed_top,
                          const std::optional<Origin>& trusted_server) {
  const PageClass caller = classify_page(frame.origin, trusted_server);
  if (caller == PageClass::other) return PageClass::other;
  // Ancestors run from nearest to farthest, so the last one is the top document; a frame without
  // ancestors is the top itself.
  const std::string_view top = frame.ancestors.empty() ? frame.origin : std::string_view(frame.ancestors.back());
  const auto top_origin = parse_origin(top);
  // With no committed document there is nothing to match, and the call is refused even if its own
  // origin is known.
  if (!committed_top || !top_origin || *top_origin != *committed_top) return PageClass::other;
  // Each ancestor must be of the caller's own class, not merely of a known one: a server page
  // framed by an embedded page becomes `other`, and so does the reverse. For a top document the
  // list is empty and the test holds.
  const bool chain_of_one_class = std::ranges::all_of(
      frame.ancestors, [&](const std::string& ancestor) { return classify_page(ancestor, trusted_server) == caller; });
  return chain_of_one_class ? caller : PageClass::other;
}

Decision decide(std::string_view call_name, std::string_view window_label, PageClass page) {
  // This comes before the name is looked at, so another window or an `other` page is refused for
  // commands and host operations alike.
  if (window_label != main_window_label || page == PageClass::other) return Decision::refuse;
  // The command table is open to both remaining classes, and the name is not checked for existence
  // here; the caller has to look it up. Only names with the host prefix go through the grant
  // lists.
  if (!call_name.starts_with(host_operation_prefix)) return Decision::command_table;
  return is_granted(call_name, page) ? Decision::host_operation : Decision::refuse;
}

std::string refusal_text(std::string_view call_name) {
  std::string text = "Command ";
  text += call_name;
  text += " not allowed by ACL";
  return text;
}

bool is_in_open_url_scope(std::string_view url) {
  constexpr std::array<std::string_view, 4> scope{"mailto:*", "tel:*", "http://*", "https://*"};
  return std::ranges::any_of(scope, [&](std::string_view pattern) { return matches_glob(pattern, url); });
}

}  // namespace brindlex
