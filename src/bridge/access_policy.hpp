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

// A frame is trusted no more than the page that holds it: the server's
// own origin framed by a stranger's page gets nothing. `top_address` is
// the address of the window's top document.
PageClass classify_caller(std::string_view frame_origin, bool top_frame, std::string_view top_address,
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
