#pragma once
// Replacing a whole file so that neither a failure nor the program being
// stopped half-way destroys it. Shared by the text file commands and the
// desktop association.

#include <string>
#include <string_view>

#include "base/io_error.hpp"
#include "base/write_calls.hpp"

namespace brindlex {

// Makes the file at `path` hold exactly `content`, creating it when it is
// missing (never its folders); success means the content is on disk.
//
// The content goes to a hidden file in the same folder, which then takes
// the old file's place, with its permissions, its extended attributes
// (access control list, the user's attributes, security label) and, where
// the program may set it, its owner. A new file never takes the place of
// one that another program created under its name meanwhile: the write
// then fails with "File exists" and leaves that file alone. Nor does a
// replacement take the place of a file another program put in the old
// one's place meanwhile: the names are exchanged, then checked, and put
// back when the name did not hold the file opened. Once the new content
// has the name the write has succeeded, whatever fails after. A symbolic
// link stays a link: its final target is replaced, or created when
// missing. A file with other hard links, one whose owner or one of whose
// attributes the program cannot give to a new file, or one in a folder
// that takes no new file is rewritten in place instead, after a copy of
// its old content has been put aside; the copy is put back if the rewrite
// fails, and noted in the journal, so that the next run puts it back if
// this one is killed half-way. Either way a failure leaves the old file as
// it was and nothing new behind. Only regular files are written: a pipe
// or a device fails at once.
//
// On Windows the hidden file is flushed and takes the old file's place
// through ReplaceFileW, which keeps its attributes, access control list
// and other streams, or takes a new name through MoveFileExW with
// write-through, never replacing a file created meanwhile; the name is
// checked just before ReplaceFileW, which takes whatever it holds. A file with
// other hard links is rewritten in place after a copy, as on Linux; a
// read-only file is refused.
IoResult<void> write_whole_file(const std::string& path, std::string_view content,
                                const WriteCalls& calls = {});

}  // namespace brindlex
