#include "base/file_attributes.hpp"

#include <linux/limits.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <expected>
#include <new>
#include <string>
#include <vector>

namespace brindlex {
namespace {

// The names `fd` carries, each ending in a NUL; empty where there are
// none, which costs a single call.
IoResult<std::vector<char>> attribute_names(int fd) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, names.data(), names.size());
    if (size < 0 && errno == ERANGE) {
      names.clear();  // the list grew since its size was asked: ask again
      continue;
    }
    if (size < 0) {
      if (errno == ENOTSUP) return names;
      return os_failure(errno);
    }
    if (static_cast<std::size_t>(size) <= names.size()) {
      names.resize(static_cast<std::size_t>(size));
      return names;
    }
    try {
      names.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
      return fixed_failure(out_of_memory_text);
    }
  }
}

}  // namespace

bool vouches_for_content(std::string_view name) {
  static constexpr std::array<std::string_view, 3> names = {"security.capability", "security.ima",
                                                            "security.evm"};
  for (const auto known : names) {
    if (name == known) return true;
  }
  return false;
}

IoResult<bool> carry_attributes(int from, int to) {
  auto names = attribute_names(from);
  if (!names) return std::unexpected(std::move(names.error()));
  if (names->empty()) return true;

  // No value is longer than the system lets any attribute be.
  std::vector<char> value;
  try {
    value.resize(XATTR_SIZE_MAX);
  } catch (const std::bad_alloc&) {
    return fixed_failure(out_of_memory_text);
  }
  for (std::size_t at = 0; at < names->size();) {
    const char* start = names->data() + at;
    const std::string name(start, ::strnlen(start, names->size() - at));
    at += name.size() + 1;
    if (vouches_for_content(name)) continue;
    const ssize_t length = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (length < 0) {
      if (errno == ENODATA) continue;  // removed since the list was made
      return false;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0) return false;
  }
  return true;
}

}  // namespace brindlex
