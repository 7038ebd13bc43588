#pragma once

#include <windows.h>
//
#include <objbase.h>

namespace orindel::win32 {

// COM on the calling thread, in a single-threaded apartment, for the life of the object: the
// shell's folder browser needs it, and screen readers' objects go through it. Whoever set COM up
// on the thread first keeps it; only a set-up of this object's own is undone.
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (ok_) {
      ::CoUninitialize();
    }
  }

 private:
  bool ok_;
};

}  // namespace orindel::win32
