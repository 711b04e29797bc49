#pragma once
// The calls through which the whole-file writer stores data and makes it
// final. Tests replace them to make one fail, or to act between two steps,
// at a chosen point.

#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>

#include "base/scratch_journal.hpp"

namespace brindlex {

struct WriteCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size, off_t offset)> pwrite = ::pwrite;
  std::function<int(int fd)> fsync = ::fsync;
  std::function<int(int fd)> close = ::close;
  std::function<int(int from_folder, const char* from, int to_folder, const char* to, unsigned flags)> renameat2 =
      ::renameat2;
  std::function<int(int from_folder, const char* from, int to_folder, const char* to, int flags)> linkat = ::linkat;
  std::function<int(int folder, const char* name, int flags)> unlinkat = ::unlinkat;
  // Where the hidden files holding new content are noted while they
  // exist; none by default.
  const ScratchJournal* journal = nullptr;
};

}  // namespace brindlex
