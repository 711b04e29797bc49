#pragma once
// Giving a finished file a name that was free, without ever taking the
// place of a file that another program created under it meanwhile.

#include <string>

#include "base/io_error.hpp"
#include "base/write_calls.hpp"

namespace brindlex {

// Renames `from` to `to`, both in `folder`, only while `to` names nothing.
// Fails with "File exists" when `to` has been taken, leaving that file as
// it is and `from` in place. Once `to` names the file the call succeeds,
// whatever follows: it answers true when `from` could not be taken off
// and still names the file too, for the caller to remove later.
IoResult<bool> take_free_name(int folder, const std::string& from, const std::string& to, const WriteCalls& calls);

}  // namespace brindlex
