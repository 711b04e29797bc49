#pragma once
// The window's first and smallest content sizes, reduced so that the whole
// window, frame included, stays inside the screen's work area.

namespace brindlex {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

inline constexpr Size initial_content_size{1280, 800};
inline constexpr Size minimum_content_size{800, 600};

struct WindowSizes {
  Size initial;
  Size minimum;
  bool operator==(const WindowSizes&) const = default;
};

// `work_area`: the monitor's area left by panels and docks; `frame`: what
// the window manager adds around the content (zero while unknown). Both in
// the same (logical) pixels as the result.
WindowSizes fit_window_sizes(Size work_area, Size frame);

}  // namespace brindlex
