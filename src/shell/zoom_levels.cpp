/*
 * Steps a zoom level through the `zoom_steps` table and turns it into its stored text and back.
 * Both searches rely on the table being in ascending order, and no state is kept between calls.
 */
#include "shell/zoom_levels.hpp"

#include <algorithm>
#include <charconv>

namespace brindlex {
namespace {

// Levels closer than this are the same step: 0.67 and 2/3 alike.
constexpr double same_step = 0.005;

}  // namespace

double zoom_in(double level) {
  // The margin skips a step the level already stands on: from 2/3 the bound is about 0.672, so
  // 0.67 is passed over and 0.8 is returned.
  const auto next = std::ranges::find_if(zoom_steps, [&](double step) { return step > level + same_step; });
  return next != zoom_steps.end() ? *next : zoom_steps.back();
}

double zoom_out(double level) {
  // Searched from the largest step down, so the first match is the nearest one below: 1.25 gives
  // 1.2.
  const auto next =
      std::ranges::find_if(zoom_steps.rbegin(), zoom_steps.rend(), [&](double step) { return step < level - same_step; });
  return next != zoom_steps.rend() ? *next : zoom_steps.front();
}

std::string format_zoom_level(double level) {
  // Not printf: the user's locale may write a decimal comma.
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, level, std::chars_format::fixed, 2);
  // A level too long for the buffer leaves only the newline, which `parse_zoom_level` rejects as
  // empty.
  return std::string(text, error == std::errc() ? end : text) + "\n";
}

std::optional<double> parse_zoom_level(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  double level = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level, std::chars_format::fixed);
  // The end check refuses trailing text, such as the exponent in "1e0".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Written as a negated range test so that NaN, which `from_chars` accepts, fails it too.
  if (!(level >= zoom_steps.front() - same_step && level <= zoom_steps.back() + same_step)) return std::nullopt;
  // Values inside the margin are pulled onto the end step: 0.296 becomes 0.3.
  return std::clamp(level, zoom_steps.front(), zoom_steps.back());
}

}  // namespace brindlex
