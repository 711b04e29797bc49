#pragma once
// Which page may call what through the bridge. Decided from the calling
// frame's own origin, never from the window's current address.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/origin.hpp"

namespace brindlex {

enum class PageClass {
  embedded,        // the built-in pages
  trusted_server,  // the server address's own origin, over a secure context
  other,
};

enum class Decision { command_table, host_operation, refuse };

inline constexpr std::string_view host_operation_prefix = "host:";
inline constexpr std::string_view main_window_label = "main";

// The origin trusted with the command table: the server address's origin
// (as the engine reads the address) when it is a secure context,
// otherwise none.
std::optional<Origin> trusted_server_origin(std::optional<Origin> server_origin);

PageClass classify_page(std::string_view frame_origin, const std::optional<Origin>& trusted_server);

// The calling document as the engine describes it, read by the relay in
// a script world that page script cannot reach.
struct CallerFrame {
  // The document's own origin ("null" when opaque: a sandboxed frame, a
  // page the server sent with a sandbox policy).
  std::string_view origin;
  // The origins of the documents of every frame above it, nearest first;
  // empty for the top document.
  std::span<const std::string> ancestors;
};

// A document is trusted no more than every frame above it, and only while
// its top is the document the window has committed (`committed_top`): the
// server's own page framed by a stranger's gets nothing, an embedded page
// gets nothing outside the program's own pages, and a call from a page
// that has already been left behind gets nothing.
PageClass classify_caller(const CallerFrame& frame, const std::optional<Origin>& committed_top,
                          const std::optional<Origin>& trusted_server);

// The host operations granted to a class of page (none for `other`).
std::span<const std::string_view> granted_host_operations(PageClass page);

Decision decide(std::string_view call_name, std::string_view window_label, PageClass page);

// "Command {} not allowed by ACL"
std::string refusal_text(std::string_view call_name);

// The external-link hand-off opens only mailto:, tel:, http:// and
// https:// addresses.
bool is_in_open_url_scope(std::string_view url);

}  // namespace brindlex
