#include "base/name_taking.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace brindlex {

IoResult<bool> take_free_name(int folder, const std::string& from, const std::string& to, const WriteCalls& calls) {
  if (calls.renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return false;
  if (errno != EINVAL && errno != ENOSYS) return os_failure(errno);

  // A file system that cannot rename without replacing may still add a
  // name, which never takes one already there.
  // Once it has that name the write is done: a hidden name that cannot
  // be taken off is only left over.
  if (calls.linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
    return calls.unlinkat(folder, from.c_str(), 0) != 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return os_failure(errno);

  // Nor that: a plain rename is all such a file system offers, so the
  // name is checked again just before, to narrow the window.
  struct stat info {};
  if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return os_failure(EEXIST);
  if (errno != ENOENT) return os_failure(errno);
  if (calls.renameat2(folder, from.c_str(), folder, to.c_str(), 0) != 0) return os_failure(errno);
  return false;
}

}  // namespace brindlex
