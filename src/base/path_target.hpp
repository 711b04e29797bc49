#pragma once
// Where a path leads once its symbolic links are followed, and the folder
// and name of that place: what a replacement must take the place of for
// the links to stay links.

#include <string>
#include <string_view>

#include "base/io_error.hpp"

namespace brindlex {

// As many links as the system itself follows in one path.
inline constexpr int most_link_hops = 40;

struct Target {
  std::string path;  // never names a symbolic link
  bool exists;       // false where a new file would be created
};

// Follows the links that the last part of `path` names, one after the
// other, to the file (or missing name) they end on. Folders on the way are
// left for the system to resolve.
IoResult<Target> follow_links(std::string path);

struct Place {
  std::string folder;  // "." for a bare name
  std::string name;    // empty for "" or "/"
  bool trailing_slash = false;
};

Place split_path(std::string_view path);

}  // namespace brindlex
