#pragma once
// The user's mimeapps.list, edited as text: the lines for the program's own
// types are rewritten and everything else is kept as it was, comments and
// unknown lines included. A group that appears more than once (which the
// file format forbids) is merged into its first place, and a key repeated
// within a group keeps only its last line, the one readers use.

#include <span>
#include <string>
#include <string_view>

namespace brindlex {

// `list` with `entry` made the default application for each of `types`:
// first in the type's [Default Applications] and [Added Associations]
// lines, the applications already listed kept after it (each once), and
// taken out of the type's [Removed Associations] line. Missing groups and
// lines are added; lines keep the file's line breaks.
std::string make_default_in_mimeapps_list(std::string_view list, std::string_view entry,
                                          std::span<const std::string_view> types);

}  // namespace brindlex
