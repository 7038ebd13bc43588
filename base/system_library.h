#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace orindel {

// Keeps the libraries that the program loads by name to the system's own: on Windows, the
// system's folder alone, never the program's folder or the current one, where anyone who can
// write there may have put a library of the same name (a browser's downloads, say). Called first
// thing in main, before anything loads a library. Elsewhere the dynamic linker looks in the
// system's folders already, and nothing is done.
void KeepLibrariesToTheSystem();

#ifdef _WIN32
// The library `name` from the system's folder, kept loaded for the life of the process; null where
// the system has none.
HMODULE SystemLibrary(const wchar_t* name);

// The function `function` of the system library `library`, as a pointer of type F; null where the
// library or the function is missing. A library that the program would otherwise import is
// reached so, because Windows looks for an import that is no KnownDLL in the program's folder
// first, before the program has run at all.
template <typename F>
F* SystemFunction(const wchar_t* library, const char* function) {
  HMODULE module = SystemLibrary(library);
  if (module == nullptr) {
    return nullptr;
  }
  // Through the one function type that converts to any other without a warning.
  return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(::GetProcAddress(module, function)));
}
#endif

}  // namespace orindel
