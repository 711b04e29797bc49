#pragma once
// Back and forward as in a browser, except that the built-in pages (the
// loader, error pages) are never a destination: they would start the
// application over or show a failure that is past.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace brindlex {

// `entries` are the addresses of the history entries in the direction of
// travel, nearest first. Gives how many steps to take to reach the
// nearest entry that is not on the embedded origin, or nothing.
std::optional<std::size_t> history_steps(std::span<const std::string> entries);

}  // namespace brindlex
