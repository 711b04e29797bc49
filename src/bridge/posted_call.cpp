/*
 * Takes the call id and the claimed origin off a posted text, then puts a first line built from
 * the engine's reading before the rest. A malformed id or a missing line break ends the reading
 * with nothing.
 */
#include "bridge/posted_call.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "bridge/frame_tree.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {
namespace {

bool is_call_id(std::string_view id) {
  return !id.empty() && id.size() <= posted_call_id_limit &&
         std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
}

// Cuts the text before the next line break off `rest`.
std::optional<std::string_view> take_line(std::string_view& rest, std::size_t limit) {
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos || end > limit) return std::nullopt;
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return line;
}

}  // namespace

std::optional<PostedCall> read_posted_call(std::string_view text, const EngineFrameReading& frame) {
  std::string_view rest = text;
  const auto id = take_line(rest, posted_call_id_limit);
  if (!id || !is_call_id(*id)) return std::nullopt;
  const auto claimed = take_line(rest, header_limit);
  if (!claimed) return std::nullopt;

  std::string origin = document_origin(frame.document_address);
  if (*claimed != origin) origin = "null";
  std::string message =
      nlohmann::json::array({origin, frame.ancestors}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  message += '\n';
  message += rest;
  return PostedCall{std::string(*id), std::move(message)};
}

std::string posted_reply(std::string_view id, std::string_view reply) {
  std::string text;
  text.reserve(id.size() + 1 + reply.size());
  text += id;
  text += '\n';
  text += reply;
  return text;
}

}  // namespace brindlex
