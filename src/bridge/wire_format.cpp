#include "bridge/wire_format.hpp"

#include <algorithm>

#include "base/json_writer.hpp"

namespace brindlex {
namespace {

std::string invalid_args_text(std::string_view command, std::string_view what) {
  std::string text = "invalid args for command `";
  text += command;
  text += "`: ";
  text += what;
  return text;
}

// The deepest nesting of arrays and objects in JSON text, counted without
// parsing (brackets inside strings do not count). Stops counting once past
// `limit`.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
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
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

}  // namespace

std::expected<WireCall, std::string> decode_wire_call(std::string_view message) {
  const std::size_t newline = message.substr(0, header_limit + 1).find('\n');
  if (newline == std::string_view::npos) return std::unexpected(std::string(malformed_call_text));
  auto header = nlohmann::json::parse(message.substr(0, newline), nullptr, false);
  if (header.is_discarded() || !header.is_array() || header.size() != 4 || !header[1].is_string() ||
      !header[2].is_boolean() || !header[3].is_boolean()) {
    return std::unexpected(std::string(malformed_call_text));
  }
  WireCall call;
  call.name = std::move(header[0]);
  call.frame_origin = header[1].get<std::string>();
  call.bytes_payload = header[2].get<bool>();
  call.top_frame = header[3].get<bool>();
  call.arguments_text = message.substr(newline + 1);
  return call;
}

std::string encode_wire_call(std::string_view name, std::string_view frame_origin, const nlohmann::json& arguments,
                             bool top_frame) {
  std::string message;
  append_json(message, nlohmann::json::array({name, frame_origin, false, top_frame}));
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
  if (nesting_depth(text, limits.max_depth) > limits.max_depth) {
    return std::unexpected(invalid_args_text(
        command, "the arguments are nested deeper than " + std::to_string(limits.max_depth) + " levels"));
  }
  auto arguments = nlohmann::json::parse(text, nullptr, false);
  if (arguments.is_discarded()) return std::unexpected(invalid_args_text(command, "the arguments are not valid JSON"));
  if (!arguments.is_object()) {
    return std::unexpected(invalid_args_text(command, describe_type_mismatch(arguments, "an object")));
  }
  return arguments;
}

void encode_reply(std::string& out, const CommandResult& result) {
  out.clear();
  out += result ? '1' : '0';
  append_json(out, result ? *result : nlohmann::json(result.error()));
}

}  // namespace brindlex
