// SHA-256 from the system's own cryptography (CNG), which the programs take their random bytes
// from already.
#include <algorithm>

#include "base/cng.h"
#include "base/os_error.h"
#include "base/sha256.h"

namespace orindel {

// Hashes bytes fed in pieces through one CNG hash object at a time, which State owns. Start makes
// that object, Update feeds it, and Finish reads the digest, destroys the object and calls Start
// again, so that the same Sha256 can take another message. The first failure stays in `error`:
// from then on Update skips its input and Finish returns that error.
struct Sha256::State {
  State() { Start(); }
  ~State() { Close(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void Start() {
    const CngFunctions& cng = Cng();
    if (cng.missing) {
      error = cng.missing;
      return;
    }
    // Still open when Finish calls Start again, so only the hash is made anew.
    if (algorithm == nullptr) {
      if (const NTSTATUS status =
              cng.open_algorithm_provider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
          status < 0) {
        algorithm = nullptr;
        error = NtStatusError(status);
        return;
      }
    }
    if (const NTSTATUS status = cng.create_hash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
        status < 0) {
      hash = nullptr;
      error = NtStatusError(status);
    }
  }
  // A handle was had only from the functions that Cng() gave.
  void Close() {
    // The hash goes before the provider it was made from.
    if (hash != nullptr) {
      Cng().destroy_hash(hash);
      hash = nullptr;
    }
    if (algorithm != nullptr) {
      Cng().close_algorithm_provider(algorithm, 0);
      algorithm = nullptr;
    }
  }

  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::error_code error;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

void Sha256::Update(std::string_view bytes) {
  // CNG takes at most a ULONG's worth of bytes at a call.
  while (!state_->error && !bytes.empty()) {
    // 2.5 GiB goes in as 1 GiB, 1 GiB and 0.5 GiB.
    const std::size_t part = std::min<std::size_t>(bytes.size(), ULONG{1} << 30);
    if (const NTSTATUS status =
            Cng().hash_data(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                            static_cast<ULONG>(part), 0);
        status < 0) {
      state_->error = NtStatusError(status);
    }
    bytes.remove_prefix(part);
  }
}

Result<Sha256Digest> Sha256::Finish() {
  if (state_->error) {
    return state_->error;
  }
  Sha256Digest digest{};
  const NTSTATUS status =
      Cng().finish_hash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  Cng().destroy_hash(state_->hash);
  // Keeps Close from destroying the same handle again.
  state_->hash = nullptr;
  if (status < 0) {
    state_->error = NtStatusError(status);
    return state_->error;
  }
  // A failure here leaves this digest valid; the next Finish reports it.
  state_->Start();
  return digest;
}

}  // namespace orindel
