#pragma once

// windows.h first: bcrypt.h needs its types.
#include <windows.h>
//
#include <bcrypt.h>

#include <system_error>

namespace orindel {

// The functions of the system's cryptography (CNG) that the programs use: SHA-256 and random
// bytes, from bcrypt.dll in the system's folder.
struct CngFunctions {
  decltype(&::BCryptOpenAlgorithmProvider) open_algorithm_provider = nullptr;
  decltype(&::BCryptCloseAlgorithmProvider) close_algorithm_provider = nullptr;
  decltype(&::BCryptCreateHash) create_hash = nullptr;
  decltype(&::BCryptHashData) hash_data = nullptr;
  decltype(&::BCryptFinishHash) finish_hash = nullptr;
  decltype(&::BCryptDestroyHash) destroy_hash = nullptr;
  decltype(&::BCryptGenRandom) gen_random = nullptr;
  // Why they could not all be had; then none is set.
  std::error_code missing;
};

// The functions, taken at the first call.
const CngFunctions& Cng();

}  // namespace orindel
