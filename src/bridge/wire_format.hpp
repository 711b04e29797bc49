#pragma once
// The bridge's wire format, read and written without a window.
//
// A call arrives as one text of three parts, each of the first two on a
// line of its own:
//   [origin, [ancestor origins], mark]  written by the relay
//   [name, bytes payload, upload key]   written by the page's bridge
//   the arguments as JSON text          the page's
// The relay in the isolated script world writes the first line and never
// reads the rest, so the calling document's own origin and the origins of
// the frames above it (nearest first, none for the top document) are the
// engine's, never the page's. The mark, in a popup's top document only,
// names the window, as the host told that document's relay (the engine
// hands every window's messages to the main window's handler). The upload key is null, or the name of one argument that
// follows apart, by a transfer (see transfer_tickets.hpp).
//
// A reply is one text whose first character says what follows:
//   "1" + JSON result, "0" + JSON failure text: the answer itself;
//   "t" + address: a text result, to be fetched from that address;
//   "j" + address: a JSON result, to be fetched from that address;
//   "T" / "J" + address: the same, pushed into the page's bridge world in
//                  pieces that carry the address;
//   "u" + address: send the upload argument to that address by POST; the
//                  answer comes back as the response, "1…" or "0…".

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/command_result.hpp"
#include "base/arguments.hpp"

namespace brindlex {

struct WireCall {
  nlohmann::json name;  // checked by the pipeline: it must be a string
  std::string frame_origin;                  // the calling document's own origin
  std::vector<std::string> ancestor_origins;  // nearest first
  bool top_frame = false;                     // no frame above it
  std::string window_mark;                    // empty when none was sent
  bool bytes_payload = false;
  std::optional<std::string> upload_key;
  std::string_view arguments_text;  // points into the message
};

// A header line longer than this cannot be honest: names are short and
// the origin is the engine's.
inline constexpr std::size_t header_limit = 4096;

inline constexpr std::string_view malformed_call_text = "Appel mal formé";

// The two header lines and where the arguments are; fails with
// malformed_call_text.
std::expected<WireCall, std::string> decode_wire_call(std::string_view message);

// The window mark of a call, read from its first line alone; empty when
// it has none or the line is malformed.
std::string window_mark_of(std::string_view message);

// A call as the relay writes it, for calls the host makes on a page's
// behalf (the origins are then the host's own reading of that page).
std::string encode_wire_call(std::string_view name, std::string_view frame_origin, const nlohmann::json& arguments,
                             const std::vector<std::string>& ancestor_origins = {});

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

// "invalid args for command `command`: what"
std::string invalid_args_text(std::string_view command, std::string_view what);

// Appends the reply to `out` (cleared first).
void encode_reply(std::string& out, const CommandResult& result);

// A reply made ready to send: the answer itself, or the body of a result
// large enough to travel by transfer instead.
struct PreparedReply {
  enum class Kind {
    answer,         // `text` is the whole reply, "1…" or "0…"
    text_transfer,  // `text` is the result's own text, unescaped
    json_transfer,  // `text` is the result as JSON
  };
  Kind kind = Kind::answer;
  std::string text;
  // A transfer whose text can be pushed into the page in pieces: valid
  // UTF-8 without NUL characters (a piece goes as a C string).
  bool pushable = false;
};

// Never transfer: every reply is an answer.
inline constexpr std::size_t no_transfer = static_cast<std::size_t>(-1);

// Prepares `result` for sending; results of more than `transfer_threshold`
// bytes become transfers (failures never do). A text result is moved, not
// copied or escaped; invalid UTF-8 in it becomes U+FFFD, as it would in
// JSON. Safe on any thread.
PreparedReply prepare_reply(CommandResult&& result, std::size_t transfer_threshold);

// The reply that points the page at a transfer address: to fetch from, or
// (`pushed`) where the pieces that the host pushes into the page belong.
std::string transfer_reply(PreparedReply::Kind kind, std::string_view address, bool pushed = false);
std::string upload_reply(std::string_view address);
// The reply to a call whose argument came apart, from a window that takes
// no upload: the page sends the call again, whole, by the message path.
inline constexpr std::string_view send_whole_reply = "w";

}  // namespace brindlex
