#pragma once
// Where the remote application lives: BRINDLEX_SERVER_URL, then
// server_url in the server-address file (~/.config/brindlex-vellumory/
// config.json on Linux, see user_locations.hpp), then the built-in
// default. Read afresh at every call.

#include <optional>
#include <string>
#include <string_view>

namespace brindlex {

inline constexpr std::string_view server_url_variable = "BRINDLEX_SERVER_URL";
inline constexpr std::string_view config_relative_path = ".config/brindlex-vellumory/config.json";

std::string resolve_server_url();

// The address that the configuration file's text (valid UTF-8, as read)
// gives: its `server_url` member trimmed, or nothing when the text is no
// JSON object, starts with a byte-order mark, or has no such string or a
// blank one.
std::optional<std::string> server_url_from_config(std::string_view text);

// Removes every Unicode White_Space character from both ends of valid
// UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

// `base` joined with `relative` by one separator; an empty base leaves
// the relative path alone.
std::string join_path(std::string_view base, std::string_view relative);

}  // namespace brindlex
