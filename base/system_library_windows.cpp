#include "base/system_library.h"

namespace orindel {

void KeepLibrariesToTheSystem() {
  // Every later load by name, the system's own libraries' loads of theirs included, searches the
  // system's folder alone.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE SystemLibrary(const wchar_t* name) {
  // Loaded again, a library comes back as the one already loaded; it is never freed, since the
  // functions taken from it are kept.
  return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace orindel
