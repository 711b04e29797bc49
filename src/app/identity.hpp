#pragma once
// Who the program is: fixed when it is built, never read from disk.

#include <string_view>

namespace brindlex {

inline constexpr std::string_view product_name = "Brindlex Vellumory";
inline constexpr std::string_view product_version = "0.1.0";
inline constexpr std::string_view app_identifier = "com.brindlex.vellumory";
inline constexpr std::string_view package_name = "brindlex-vellumory";

// Shared by the loader page (substituted into it at build time) and by
// `get_server_url`, so the two can never disagree.
inline constexpr std::string_view default_server_url = "https://brindlex.com/vellumory.php";

}  // namespace brindlex
