// SHA-256 from OpenSSL's libcrypto, which picks the processor's SHA extensions where it has them.
// The library is loaded the first time a digest is taken, not when the program starts: most runs
// hash nothing, and the loader spends as long on libcrypto's relocations as on all the rest.
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <mutex>

#include "base/sha256.h"

namespace orindel {

namespace {

#define ORINDEL_TEXT(x) #x
#define ORINDEL_SONAME(major) "libcrypto.so." ORINDEL_TEXT(major)
// The library of the headers built against, by the name its package installs it under.
constexpr const char* kLibrary = ORINDEL_SONAME(OPENSSL_VERSION_MAJOR);
#undef ORINDEL_SONAME
#undef ORINDEL_TEXT

// The functions of libcrypto a digest needs, of the types its headers give them.
struct Crypto {
  decltype(&EVP_MD_CTX_new) md_ctx_new;
  decltype(&EVP_MD_CTX_free) md_ctx_free;
  decltype(&EVP_MD_CTX_reset) md_ctx_reset;
  decltype(&EVP_sha256) sha256;
  decltype(&EVP_DigestInit_ex) digest_init;
  decltype(&EVP_DigestUpdate) digest_update;
  decltype(&EVP_DigestFinal_ex) digest_final;
};

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

// libcrypto, loaded once for the life of the process; null where it cannot be.
const Crypto* LoadCrypto() {
  static std::once_flag once;
  static Crypto crypto;
  static bool loaded = false;
  std::call_once(once, [] {
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    loaded = library != nullptr && Find(library, "EVP_MD_CTX_new", crypto.md_ctx_new) &&
             Find(library, "EVP_MD_CTX_free", crypto.md_ctx_free) &&
             Find(library, "EVP_MD_CTX_reset", crypto.md_ctx_reset) &&
             Find(library, "EVP_sha256", crypto.sha256) &&
             Find(library, "EVP_DigestInit_ex", crypto.digest_init) &&
             Find(library, "EVP_DigestUpdate", crypto.digest_update) &&
             Find(library, "EVP_DigestFinal_ex", crypto.digest_final);
  });
  return loaded ? &crypto : nullptr;
}

}  // namespace

struct Sha256::State {
  State() : crypto(LoadCrypto()), context(crypto != nullptr ? crypto->md_ctx_new() : nullptr) {
    if (crypto == nullptr) {
      error = std::make_error_code(std::errc::function_not_supported);
      return;
    }
    Start();
  }
  ~State() {
    if (context != nullptr) {
      crypto->md_ctx_free(context);
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // From the start, of a context that is new or has finished.
  void Start() {
    if (context == nullptr || crypto->md_ctx_reset(context) != 1 ||
        crypto->digest_init(context, crypto->sha256(), nullptr) != 1) {
      Fail();
    }
  }
  // libcrypto fails here only where it cannot allocate what it needs.
  void Fail() { error = std::make_error_code(std::errc::not_enough_memory); }

  const Crypto* crypto;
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
  if (state_->crypto->digest_update(state_->context, bytes.data(), bytes.size()) != 1) {
    state_->Fail();
  }
}

Result<Sha256Digest> Sha256::Finish() {
  if (state_->error) {
    return state_->error;
  }
  Sha256Digest digest{};
  unsigned int length = 0;
  if (state_->crypto->digest_final(state_->context, digest.data(), &length) != 1 ||
      length != digest.size()) {
    state_->Fail();
    return state_->error;
  }
  state_->Start();
  return digest;
}

}  // namespace orindel
