#pragma once
// The loader page carries the server address in its own script, written in
// as the page is served, so that it can leave at once instead of asking the
// native side first.

#include <string>
#include <string_view>

namespace brindlex {

// Where the address goes in the loader page: a script expression that
// reads as null, and so as "use the default", when nothing replaces it.
inline constexpr std::string_view server_address_slot = "/*server-address*/null";

// `text` as a JavaScript string literal that is safe anywhere inside an
// inline <script>: JSON-escaped, with every "<" written as \u003c (so no
// "</script>" or "<!--" can appear) and U+2028 and U+2029 escaped.
// Invalid UTF-8 becomes U+FFFD.
std::string script_string_literal(std::string_view text);

// Writes `address` into every slot of `page`; a page without one is left
// as it is.
void write_server_address(std::string& page, std::string_view address);

}  // namespace brindlex
