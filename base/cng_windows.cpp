/*
 * Looks up the bcrypt.dll functions once and shares the one table, which holds either all of them
 * or just the error that stopped the lookup.
 */
#include "base/cng.h"
#include "base/os_error.h"
#include "base/system_library.h"

namespace orindel {

namespace {

constexpr const wchar_t* kLibrary = L"bcrypt.dll";

template <typename F>
bool Take(F*& slot, const char* name) {
  slot = SystemFunction<F>(kLibrary, name);
  return slot != nullptr;
}

CngFunctions Load() {
  CngFunctions cng;
  if (SystemLibrary(kLibrary) == nullptr) {
    cng.missing = LastWindowsError();
    return cng;
  }
  if (Take(cng.open_algorithm_provider, "BCryptOpenAlgorithmProvider") &&
      Take(cng.close_algorithm_provider, "BCryptCloseAlgorithmProvider") &&
      Take(cng.create_hash, "BCryptCreateHash") && Take(cng.hash_data, "BCryptHashData") &&
      Take(cng.finish_hash, "BCryptFinishHash") && Take(cng.destroy_hash, "BCryptDestroyHash") &&
      Take(cng.gen_random, "BCryptGenRandom")) {
    return cng;
  }
  // A fresh table, so that slots filled before the failed lookup do not reach callers.
  CngFunctions none;
  none.missing = LastWindowsError();
  return none;
}

}  // namespace

const CngFunctions& Cng() {
  // A failed load is kept too: no later call tries again.
  static const CngFunctions functions = Load();
  return functions;
}

}  // namespace orindel
