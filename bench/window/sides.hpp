#pragma once
// The two windows measured against each other.

namespace brindlex::bench::window {

enum class Side { program, bare };

inline const char* side_name(Side side) { return side == Side::program ? "program" : "bare"; }

}  // namespace brindlex::bench::window
