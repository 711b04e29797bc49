#pragma once

#include <unistd.h>

#include <utility>

namespace brindlex {

// Owns one file descriptor. Closing here reports nothing: where a failure
// on closing matters (a file just written), release() the descriptor and
// close it by hand.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd& operator=(UniqueFd&&) = delete;
  ~UniqueFd() {
    if (m_fd >= 0) ::close(m_fd);
  }

  int get() const noexcept { return m_fd; }
  int release() noexcept { return std::exchange(m_fd, -1); }
  explicit operator bool() const noexcept { return m_fd >= 0; }

 private:
  int m_fd;
};

}  // namespace brindlex
