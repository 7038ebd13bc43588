#include "toolkit/win32/instance_mutex.h"

#include <aclapi.h>

#include <vector>

namespace orindel::win32 {

namespace {

// The user this process runs as, in a TOKEN_USER; empty when the token cannot be read.
std::vector<unsigned char> TokenUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return {};
  }
  DWORD size = 0;
  ::GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !::GetTokenInformation(token, ::TokenUser, user.data(), size, &size)) {
    user.clear();
  }
  ::CloseHandle(token);
  return user;
}

// A security descriptor that makes `user` the owner and gives that account alone all access,
// none inherited from the namespace.
class UserOnly {
 public:
  explicit UserOnly(PSID user)
      : acl_(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user)) {
    // The ACL's room: its header, and one ACE whose last field the SID takes the place of.
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    made_ = ::InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
            ::AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, user) &&
            ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
            ::SetSecurityDescriptorOwner(&descriptor_, user, FALSE) &&
            ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
            ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  }
  UserOnly(const UserOnly&) = delete;
  UserOnly& operator=(const UserOnly&) = delete;

  // Null when the descriptor could not be made.
  SECURITY_ATTRIBUTES* attributes() { return made_ ? &attributes_ : nullptr; }

 private:
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{sizeof attributes_, &descriptor_, FALSE};
  bool made_ = false;
};

bool OwnedBy(HANDLE object, PSID user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool same = owner != nullptr && ::EqualSid(owner, user);
  ::LocalFree(descriptor);
  return same;
}

}  // namespace

InstanceClaim ClaimInstance(const std::wstring& name) {
  std::vector<unsigned char> token_user = TokenUser();
  if (token_user.empty()) {
    return {};  // no user to give the mutex to: better to run than to refuse for good
  }
  PSID user = reinterpret_cast<TOKEN_USER*>(token_user.data())->User.Sid;
  UserOnly security(user);
  if (security.attributes() == nullptr) {
    return {};
  }
  HANDLE mutex = ::CreateMutexW(security.attributes(), FALSE, name.c_str());
  if (mutex == nullptr) {
    // Another account's object of the name that shuts this user out, or one of another kind.
    return {};
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    const bool ours = OwnedBy(mutex, user);
    ::CloseHandle(mutex);
    return {nullptr, ours};
  }
  return {mutex, false};
}

}  // namespace orindel::win32
