#pragma once
// Page zoom in the steps a browser offers, from 30 % to 300 %, and the
// text it is kept in between runs.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brindlex {

inline constexpr std::array<double, 14> zoom_steps{0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                                   1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};
inline constexpr double default_zoom = 1.0;
// The kept level is one short line: anything longer is not one, and is
// never read whole (the file could be a link to a device that never ends).
inline constexpr std::size_t zoom_file_limit = 64;

// The next step up or down from `level`, which need not be a step itself;
// the ends stay where they are.
double zoom_in(double level);
double zoom_out(double level);

// "1.2\n" for 1.2. Reading takes a plain decimal number within 30 % to
// 300 % and nothing else (surrounding blanks allowed).
std::string format_zoom_level(double level);
std::optional<double> parse_zoom_level(std::string_view text);

}  // namespace brindlex
