#pragma once
// The loader page carries the server address in its own script, written in
// as the page is served, so that it can leave at once instead of asking the
// native side first. The literals made here serve the program's other
// pages that are given data the same way.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brindlex {

// Where the address goes in the loader page: a script expression that
// reads as null, and so as "use the default", when nothing replaces it.
inline constexpr std::string_view server_address_slot = "/*server-address*/null";

// `value` as a JavaScript literal that is safe anywhere inside an inline
// <script>: its JSON form, with every "<" written as \u003c (so no
// "</script>" or "<!--" can appear) and U+2028 and U+2029 escaped, which
// is still JSON. Invalid UTF-8 in its strings becomes U+FFFD.
std::string script_literal(const nlohmann::json& value);

// `text` as such a literal: a JavaScript string.
std::string script_string_literal(std::string_view text);

// Replaces every `slot` in `page` with `literal` (made by the functions
// above); a page without one is left as it is.
void write_script_slots(std::string& page, std::string_view slot, std::string_view literal);

// Writes `address` into every slot of `page`.
void write_server_address(std::string& page, std::string_view address);

}  // namespace brindlex
