#pragma once

#include <string>

#include "commands/arguments.hpp"

namespace brindlex::host {

// One call as the relay delivers it: the origin is the calling frame's
// own, read in the isolated world where page script cannot reach.
struct PageCall {
  std::string name;
  CallArguments arguments;
  std::string frame_origin;
  bool top_frame = false;
};

}  // namespace brindlex::host
