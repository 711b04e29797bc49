#include "shell/window_sizes.hpp"

#include <algorithm>

namespace brindlex {
namespace {

// A window a few pixels wide is still a window: never ask for less.
constexpr int smallest = 100;

Size at_most(Size size, Size room) {
  return {std::min(size.width, room.width), std::min(size.height, room.height)};
}

}  // namespace

WindowSizes fit_window_sizes(Size work_area, Size frame) {
  const Size room{std::max(work_area.width - frame.width, smallest), std::max(work_area.height - frame.height, smallest)};
  return {at_most(initial_content_size, room), at_most(minimum_content_size, room)};
}

}  // namespace brindlex
