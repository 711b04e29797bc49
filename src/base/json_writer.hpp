#pragma once
// Serialises command results for the bridge. Results can hold a whole
// file's text, so strings are escaped in long runs rather than one
// character at a time.

#include <string>

#include <nlohmann/json.hpp>

namespace brindlex {

// Appends the compact JSON form of `value` to `out`. Strings that are not
// valid UTF-8 are written with U+FFFD in place of each bad sequence. A
// binary value is written as an array of numbers from 0 to 255.
void append_json(std::string& out, const nlohmann::json& value);

}  // namespace brindlex
