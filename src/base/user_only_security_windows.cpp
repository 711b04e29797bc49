/*
 * Builds security attributes whose access list has a single entry, full access for the user of the
 * process token. The attributes point to the descriptor and the descriptor to the list's buffer,
 * all inside one heap object, so the addresses hold when the owning pointer moves.
 */
#include "base/user_only_security_windows.hpp"

namespace brindlex {
namespace {

std::unexpected<int> last_error() { return std::unexpected(static_cast<int>(::GetLastError())); }

}  // namespace

std::expected<std::unique_ptr<UserOnlySecurity>, int> UserOnlySecurity::for_current_user() {
  std::unique_ptr<UserOnlySecurity> security(new UserOnlySecurity);

  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return last_error();
  // Asking with no buffer fails but reports the size needed, which depends on the SID's length.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  security->m_user.resize(size);
  const bool read = size != 0 && ::GetTokenInformation(token, TokenUser, security->m_user.data(), size, &size);
  // Taken before CloseHandle, which may overwrite it.
  const DWORD read_error = ::GetLastError();
  ::CloseHandle(token);
  if (!read) return std::unexpected(static_cast<int>(read_error));
  const PSID user = reinterpret_cast<TOKEN_USER*>(security->m_user.data())->User.Sid;

  // ACCESS_ALLOWED_ACE already counts the SID's first four bytes, so this is slightly more than
  // needed.
  const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user);
  security->m_acl.resize(acl_size);
  auto* acl = reinterpret_cast<ACL*>(security->m_acl.data());
  if (!::InitializeAcl(acl, acl_size, ACL_REVISION)) return last_error();
  if (!::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user)) return last_error();

  if (!::InitializeSecurityDescriptor(&security->m_descriptor, SECURITY_DESCRIPTOR_REVISION)) return last_error();
  if (!::SetSecurityDescriptorDacl(&security->m_descriptor, TRUE, acl, FALSE)) return last_error();
  // Protected: nothing the folder passes on is added.
  if (!::SetSecurityDescriptorControl(&security->m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return last_error();
  }
  // FALSE: child processes do not inherit the handle.
  security->m_attributes = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &security->m_descriptor, FALSE};
  return security;
}

}  // namespace brindlex
