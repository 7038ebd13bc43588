#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace orindel {

// A SHA-256 digest, and its text as sha256sum writes it: 64 lowercase hexadecimal digits.
using Sha256Digest = std::array<std::uint8_t, 32>;
std::string DigestText(const Sha256Digest& digest);
// Either case; nothing for anything but exactly 64 hexadecimal digits.
std::optional<Sha256Digest> DigestFromText(std::string_view text);

// The SHA-256 of a stream of bytes given in any number of parts, by the system's own hashing
// (CNG) on Windows and by OpenSSL's libcrypto elsewhere. A failure of the library sticks: every
// later call does nothing, and Finish reports it.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::string_view bytes);
  // The digest of everything given since the start or the last Finish, which starts afresh.
  Result<Sha256Digest> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orindel
