/*
 * Turns call messages into WireCall values and command results into reply texts. On the way in,
 * decode_wire_call() reads only the two header lines and leaves the arguments as unparsed text;
 * parse_call_arguments() takes that text later, once the command and its limits are known. On the
 * way out, prepare_reply() decides between an answer and a transfer, and for a transfer,
 * transfer_reply() makes the short text that carries the address. Nothing here keeps state between
 * calls, and malformed input comes back as an error value.
 */
#include "bridge/wire_format.hpp"

#include <algorithm>
#include <optional>

#include "base/json_reader.hpp"
#include "base/json_writer.hpp"
#include "base/utf8.hpp"

namespace brindlex {
namespace {

// The deepest nesting of arrays and objects in JSON text, counted without
// parsing (brackets inside strings do not count). Stops counting once past
// `limit`.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  // {"a":[1]} gives 2, and {"a":"[["} gives 1. The text has not been parsed yet, so it may be no
  // JSON at all, and the count has to cope with that.
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        if (deepest > limit) return deepest;
        break;
      case ']':
      case '}':
        // A stray closing bracket must not wrap the unsigned depth; the parser refuses such text
        // afterwards.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

// The JSON array on the line at the start of `rest`, which then moves past
// the line; nothing when there is no such line or it is no array of
// `least` to `most` elements.
std::optional<nlohmann::json> header_line(std::string_view& rest, std::size_t least, std::size_t most) {
  // One more than the limit is searched, so that a line of exactly 4096 bytes still finds its
  // newline at index 4096. A longer line is refused without being parsed.
  const std::size_t newline = rest.substr(0, header_limit + 1).find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  auto line = read_json(rest.substr(0, newline));
  rest.remove_prefix(newline + 1);
  if (line.is_discarded() || !line.is_array() || line.size() < least || line.size() > most) return std::nullopt;
  return line;
}

std::optional<nlohmann::json> header_line(std::string_view& rest, std::size_t size) {
  return header_line(rest, size, size);
}

// The frame line: origin, ancestors and, from a popup's top document, the
// mark of its window.
std::optional<nlohmann::json> frame_line(std::string_view& rest) {
  auto frame = header_line(rest, 2, 3);
  if (!frame || !(*frame)[0].is_string() || !(*frame)[1].is_array()) return std::nullopt;
  if (frame->size() == 3 && !(*frame)[2].is_string()) return std::nullopt;
  return frame;
}

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view what) {
  std::string text = "invalid args for command `";
  text += command;
  text += "`: ";
  text += what;
  return text;
}

std::expected<WireCall, std::string> decode_wire_call(std::string_view message) {
  const auto malformed = [] { return std::unexpected(std::string(malformed_call_text)); };
  std::string_view rest = message;
  auto frame = frame_line(rest);
  if (!frame) return malformed();
  const auto& ancestors = (*frame)[1];
  // Checked before the conversion to strings below, which would throw on any other element.
  // frame_line() leaves this to its callers.
  if (!std::ranges::all_of(ancestors, [](const nlohmann::json& origin) { return origin.is_string(); })) {
    return malformed();
  }
  auto call_line = header_line(rest, 3);
  if (!call_line || !(*call_line)[1].is_boolean() || !((*call_line)[2].is_null() || (*call_line)[2].is_string())) {
    return malformed();
  }
  WireCall call;
  call.frame_origin = (*frame)[0].get<std::string>();
  call.ancestor_origins = ancestors.get<std::vector<std::string>>();
  call.top_frame = call.ancestor_origins.empty();
  if (frame->size() == 3) call.window_mark = (*frame)[2].get<std::string>();
  // Moved as it came, whatever its JSON type: only the flag and the key of this line have been
  // checked.
  call.name = std::move((*call_line)[0]);
  call.bytes_payload = (*call_line)[1].get<bool>();
  if ((*call_line)[2].is_string()) call.upload_key = (*call_line)[2].get<std::string>();
  // A view, not a copy: the message must outlive the WireCall.
  call.arguments_text = rest;
  return call;
}

std::string window_mark_of(std::string_view message) {
  // `message` is this function's own view, so moving it past the line leaves the caller's
  // untouched.
  const auto frame = frame_line(message);
  return frame && frame->size() == 3 ? (*frame)[2].get<std::string>() : std::string();
}

std::string encode_wire_call(std::string_view name, std::string_view frame_origin, const nlohmann::json& arguments,
                             const std::vector<std::string>& ancestor_origins) {
  std::string message;
  // Two elements, so no window mark; the second line then says no bytes payload and no upload key,
  // for example ["save",false,null].
  append_json(message, nlohmann::json::array({frame_origin, ancestor_origins}));
  message += '\n';
  append_json(message, nlohmann::json::array({name, false, nullptr}));
  message += '\n';
  append_json(message, arguments);
  return message;
}

std::expected<nlohmann::json, std::string> parse_call_arguments(std::string_view text, std::string_view command,
                                                                const ArgumentLimits& limits) {
  if (text.size() > limits.max_bytes) {
    return std::unexpected(invalid_args_text(
        command, "the arguments are larger than the limit of " + std::to_string(limits.max_bytes) + " bytes"));
  }
  // Measured before the parse, so that text nested too deeply is never built into a value that
  // something would have to walk. The size test above bounds this scan in turn.
  if (nesting_depth(text, limits.max_depth) > limits.max_depth) {
    return std::unexpected(invalid_args_text(
        command, "the arguments are nested deeper than " + std::to_string(limits.max_depth) + " levels"));
  }
  auto arguments = read_json(text);
  if (arguments.is_discarded()) return std::unexpected(invalid_args_text(command, "the arguments are not valid JSON"));
  if (!arguments.is_object()) {
    return std::unexpected(invalid_args_text(command, describe_type_mismatch(arguments, "an object")));
  }
  return arguments;
}

void encode_reply(std::string& out, const CommandResult& result) {
  out.clear();
  out += result ? '1' : '0';
  // The failure text is written as JSON too: true becomes 1true, and the error "non" becomes
  // 0"non".
  append_json(out, result ? *result : nlohmann::json(result.error()));
}

PreparedReply prepare_reply(CommandResult&& result, std::size_t transfer_threshold) {
  PreparedReply reply;
  // Measured on the raw text, before escaping. With a threshold of 10, a string of 11 letters goes
  // as text; one of 9 newlines passes this test, but takes 20 bytes as JSON and becomes a
  // json_transfer below.
  if (result && result->is_string() && result->get_ref<const std::string&>().size() > transfer_threshold) {
    reply.kind = PreparedReply::Kind::text_transfer;
    reply.text = std::move(result->get_ref<std::string&>());
    if (!is_valid_utf8(reply.text)) reply.text = lossy_utf8(reply.text);
    // Looked for after the repair of the UTF-8, in the text that will really be sent. A text with
    // a NUL can still be fetched.
    reply.pushable = reply.text.find('\0') == std::string::npos;
    return reply;
  }
  if (!result) {
    encode_reply(reply.text, result);
    return reply;
  }
  std::string json;
  append_json(json, *result);
  if (json.size() > transfer_threshold) {
    // The JSON writer leaves no invalid UTF-8 and escapes NUL.
    reply.kind = PreparedReply::Kind::json_transfer;
    reply.text = std::move(json);
    reply.pushable = true;
  } else {
    // Built in the form encode_reply() gives, from the JSON already written to measure it.
    reply.text.reserve(json.size() + 1);
    reply.text += '1';
    reply.text += json;
  }
  return reply;
}

std::string transfer_reply(PreparedReply::Kind kind, std::string_view address, bool pushed) {
  // Anything but text_transfer is announced as JSON, so this is for transfers only, not for
  // Kind::answer.
  const bool text = kind == PreparedReply::Kind::text_transfer;
  std::string reply(1, pushed ? (text ? 'T' : 'J') : (text ? 't' : 'j'));
  reply += address;
  return reply;
}

std::string upload_reply(std::string_view address) {
  std::string reply(1, 'u');
  reply += address;
  return reply;
}

}  // namespace brindlex
