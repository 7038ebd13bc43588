// SHA-256 from OpenSSL's libcrypto, which picks the processor's SHA extensions where it has them.
#include <openssl/evp.h>

#include "sha256.h"

namespace orindel {

struct Sha256::State {
  State() : context(EVP_MD_CTX_new()) { Start(); }
  ~State() { EVP_MD_CTX_free(context); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // From the start, of a context that is new or has finished.
  void Start() {
    if (context == nullptr || EVP_MD_CTX_reset(context) != 1 ||
        EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
      Fail();
    }
  }
  // libcrypto fails here only where it cannot allocate what it needs.
  void Fail() { error = std::make_error_code(std::errc::not_enough_memory); }

  EVP_MD_CTX* context;
  std::error_code error;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

void Sha256::Update(std::string_view bytes) {
  if (state_->error || bytes.empty()) {
    return;
  }
  if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) {
    state_->Fail();
  }
}

Result<Sha256Digest> Sha256::Finish() {
  if (state_->error) {
    return state_->error;
  }
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) {
    state_->Fail();
    return state_->error;
  }
  state_->Start();
  return digest;
}

}  // namespace orindel
