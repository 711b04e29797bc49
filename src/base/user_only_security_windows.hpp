#pragma once
// A security descriptor that lets only the current user use a new file,
// whatever the folder it is made in would pass on (Windows build only).
// The hidden file that will replace an existing one holds the new
// content before the old file's access control list is given to it, as
// the Linux writer creates it readable by its owner alone.

#include <windows.h>

#include <expected>
#include <memory>
#include <vector>

namespace brindlex {

class UserOnlySecurity {
 public:
  // Fails with the system error code.
  static std::expected<std::unique_ptr<UserOnlySecurity>, int> for_current_user();

  UserOnlySecurity(const UserOnlySecurity&) = delete;
  UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;

  // For CreateFileW; points into this object.
  SECURITY_ATTRIBUTES* attributes() noexcept { return &m_attributes; }

 private:
  UserOnlySecurity() = default;

  std::vector<unsigned char> m_user;  // TOKEN_USER and the SID it points to
  std::vector<unsigned char> m_acl;
  SECURITY_DESCRIPTOR m_descriptor{};
  SECURITY_ATTRIBUTES m_attributes{};
};

}  // namespace brindlex
