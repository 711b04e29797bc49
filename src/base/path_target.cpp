/*
 * Finds where a path's final symbolic link leads, and cuts a path into folder and name.
 * follow_links alternates lstat and read_link until it meets a non-link or a missing name.
 * split_path works on the text alone and asks the system nothing.
 */
#include "base/path_target.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace brindlex {
namespace {

// The part of `path` up to and including its last slash; empty for a
// bare name.
std::string_view folder_part(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

IoResult<std::string> read_link(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return os_failure(errno);
  // readlink cuts a long target without an error, so a completely full buffer is treated as
  // truncated.
  if (static_cast<std::size_t>(length) == target.size()) return os_failure(ENAMETOOLONG);
  target.resize(static_cast<std::size_t>(length));
  return target;
}

}  // namespace

IoResult<Target> follow_links(std::string path) {
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return Target{std::move(path), false};
      return os_failure(errno);
    }
    if (!S_ISLNK(info.st_mode)) return Target{std::move(path), true};
    // Tested only on meeting another link: 40 links ending at a file succeed, a 41st link fails.
    if (hops == most_link_hops) return os_failure(ELOOP);
    auto link = read_link(path);
    if (!link) return std::unexpected(std::move(link.error()));
    if (link->empty()) return os_failure(ENOENT);
    // A relative link is relative to the folder that holds it.
    path = link->starts_with('/') ? std::move(*link) : std::string(folder_part(path)) + *link;
  }
}

Place split_path(std::string_view path) {
  Place place;
  const auto end = path.find_last_not_of('/');
  if (end == std::string_view::npos) {
    place.folder = path.empty() ? "." : "/";
    return place;
  }
  // For "a/b//", end is 2 and the size 5, so the flag is set; the name becomes "b" and the folder
  // "a".
  place.trailing_slash = end + 1 < path.size();
  path = path.substr(0, end + 1);
  const auto slash = path.rfind('/');
  place.name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (slash == std::string_view::npos) {
    place.folder = ".";
  } else {
    place.folder = slash == 0 ? "/" : std::string(path.substr(0, slash));
  }
  return place;
}

}  // namespace brindlex
