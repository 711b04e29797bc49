/*
 * Finds the nearest history entry off the embedded origin; an address that does not parse counts
 * as one.
 */
#include "shell/history_step.hpp"

#include "bridge/origin.hpp"

namespace brindlex {

std::optional<std::size_t> history_steps(std::span<const std::string> entries) {
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const auto origin = parse_origin(entries[index]);
    // Steps count from one: two built-in pages, then a site, give 3.
    if (!origin || !is_embedded_origin(*origin)) return index + 1;
  }
  return std::nullopt;
}

}  // namespace brindlex
