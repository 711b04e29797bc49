#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/utf8.hpp"
#include "commands/folders.hpp"

namespace brindlex {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

bool is_dot_or_dotdot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The directory entry's type saves a stat for plain files and folders;
// links and unknown types are examined with links followed. In a folder
// that may be listed but not searched no entry can be examined, so there
// a plain file's type is not taken on trust.
bool names_regular_file(int dir_fd, const dirent& entry, bool searchable) {
  switch (entry.d_type) {
    case DT_REG:
      if (searchable) return true;
      [[fallthrough]];
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat info {};
      return ::fstatat(dir_fd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    default:
      return false;
  }
}

}  // namespace

IoResult<std::vector<std::string>> list_files_with_suffix(const std::string& path, std::string_view suffix) {
  if (path.find('\0') != std::string::npos) return fixed_failure(nul_in_path_text);
  const int dir_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return os_failure(errno);
  const UniqueDir dir(::fdopendir(dir_fd));
  if (!dir) {
    const int code = errno;
    ::close(dir_fd);
    return os_failure(code);
  }

  const bool searchable = ::faccessat(dir_fd, ".", X_OK, AT_EACCESS) == 0;
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    // An error while the system delivers entries ends the listing with
    // what was gathered; retrying could loop forever on a bad folder.
    if (entry == nullptr) break;
    if (is_dot_or_dotdot(entry->d_name)) continue;
    std::string name = lossy_utf8(entry->d_name);
    // Testing the suffix first skips a stat for every name that cannot match.
    if (!name.ends_with(suffix)) continue;
    if (!names_regular_file(dir_fd, *entry, searchable)) continue;
    names.push_back(std::move(name));
  }
  std::ranges::sort(names);  // std::string compares bytes as unsigned
  return names;
}

bool is_directory(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace brindlex
