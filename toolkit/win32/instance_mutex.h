#pragma once

#include <windows.h>

#include <string>

namespace orindel::win32 {

// What a start finds at the name of the first instance's mutex.
struct InstanceClaim {
  HANDLE mutex = nullptr;  // the mutex this start made and now holds; null when it made none
  bool another_running = false;
};

// Makes the mutex `name` for this start, or finds this user's that another instance holds. It is
// made with this user as its owner and the one account given any access, so that no other
// account can open it. An object of that name that another account made first (anyone in the
// session may make one there, as a service or a program run as another user) tells of no
// instance of this user's: the start goes on as though none were there, with no mutex, since
// the name is taken.
InstanceClaim ClaimInstance(const std::wstring& name);

}  // namespace orindel::win32
