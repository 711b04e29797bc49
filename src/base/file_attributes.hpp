#pragma once
// Carrying a file's extended attributes (its access control list, the
// user's own attributes, its security label) over to the file that
// replaces it.

#include <string_view>

#include "base/io_error.hpp"

namespace brindlex {

// Attributes that vouch for the old content rather than say who may use
// the file (granted capabilities, integrity hashes and signatures): the
// system drops or recomputes them whenever a file's content changes, so a
// replacement does not take them either.
bool vouches_for_content(std::string_view name);

// Sets on `to` every attribute that `from` carries, except those above.
// Answers false when one of them could not be read from `from` or set on
// `to`: a replacement would then silently lose it. A file system that
// keeps no attributes has none to carry. Fails only when memory runs out
// or the attributes cannot even be listed.
IoResult<bool> carry_attributes(int from, int to);

}  // namespace brindlex
