#pragma once
// The bridge's wire format, read and written without a window.
//
// A call arrives as one text: a JSON header `[name, frame origin, bytes
// payload, top frame]`, a line feed, then the arguments as JSON text. The
// relay in the isolated script world writes the header, so the origin and
// the frame flag are the engine's, never the page's. A reply is "1" + JSON
// result or "0" + JSON failure text.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/command_result.hpp"
#include "base/arguments.hpp"

namespace brindlex {

struct WireCall {
  nlohmann::json name;  // checked by the pipeline: it must be a string
  std::string frame_origin;
  bool bytes_payload = false;
  bool top_frame = false;
  std::string_view arguments_text;  // points into the message
};

// A header longer than this cannot be honest: names are short and the
// origin is the engine's.
inline constexpr std::size_t header_limit = 4096;

inline constexpr std::string_view malformed_call_text = "Appel mal formé";

// The header and where the arguments are; fails with malformed_call_text.
std::expected<WireCall, std::string> decode_wire_call(std::string_view message);

// A call as the relay writes it, for calls the host makes on a page's
// behalf (the origin is then the host's own reading of that page).
std::string encode_wire_call(std::string_view name, std::string_view frame_origin, const nlohmann::json& arguments,
                             bool top_frame = true);

// Limits on the arguments' JSON text: size, and nesting depth (deeply
// nested values would exhaust the stack of anything that walks them).
struct ArgumentLimits {
  std::size_t max_bytes;
  std::size_t max_depth;
};

// Parses the arguments of `command`, which must be a JSON object within
// the limits; fails with an "invalid args" text that says what is wrong.
std::expected<nlohmann::json, std::string> parse_call_arguments(std::string_view text, std::string_view command,
                                                                const ArgumentLimits& limits);

// Appends the reply to `out` (cleared first).
void encode_reply(std::string& out, const CommandResult& result);

}  // namespace brindlex
