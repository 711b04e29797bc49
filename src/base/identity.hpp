#pragma once
// Who the program is: fixed when it is built, never read from disk.

#include <string_view>

namespace brindlex {

inline constexpr std::string_view product_name = "Brindlex Vellumory";
inline constexpr std::string_view product_version = "0.1.0";
inline constexpr std::string_view app_identifier = "com.brindlex.vellumory";
inline constexpr std::string_view package_name = "brindlex-vellumory";
// The name of the program's desktop entry, without ".desktop": what the
// desktop matches the window to for its icon and name.
inline constexpr std::string_view desktop_entry_id = "brindlex-quorvy";

// Defined once in the build (BRINDLEX_DEFAULT_SERVER_URL) and substituted
// into the loader page too, so the page and `get_server_url` never disagree.
#ifndef BRINDLEX_DEFAULT_SERVER_URL
#error "BRINDLEX_DEFAULT_SERVER_URL must come from the build"
#endif
inline constexpr std::string_view default_server_url = BRINDLEX_DEFAULT_SERVER_URL;

}  // namespace brindlex
