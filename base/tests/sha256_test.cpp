/*
 * Checks SHA-256 against known digests, and the conversion between a digest and its hexadecimal
 * text. DigestOf feeds a list of parts to one hash and returns the text, so the same bytes cut in
 * different ways can be compared with one expected string. The later tests use the hash object
 * again after Finish, and read digest text back into a digest.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace orindel {
namespace {

// A failed Finish is recorded as a test failure and gives an empty string, which equals no
// expected digest.
std::string DigestOf(const std::vector<std::string>& parts) {
  Sha256 hash;
  for (const std::string& part : parts) {
    hash.Update(part);
  }
  const auto digest = hash.Finish();
  EXPECT_TRUE(digest.ok()) << digest.error().message();
  return digest.ok() ? DigestText(digest.value()) : std::string();
}

// The published test vectors, whole and given in parts that cut the 64-byte blocks anywhere: the
// pieces of a split are hashed in the copy's chunks, which fall where they fall.
TEST(Sha256Test, GivesTheStandardDigestsHoweverTheBytesArePartitioned) {
  const std::string million_a(1'000'000, 'a');
  // These are 56 bytes. Padding adds at least 9 more (a marker byte and the 8-byte length), which
  // makes 65 and forces a second block. The first 55 bytes alone would just fill one block with
  // their padding, hence the cut at 55 below.
  const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  struct Case {
    std::vector<std::string> parts;
    std::string digest;
  };
  // In the split of the million, 63 bytes stop one short of a block and the next 65 complete it
  // and fill a second, ending at 128. The last case gives its length because a plain literal would
  // end at the NUL.
  const std::vector<Case> cases = {
      {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {{""}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {{"abc"}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {{"a", "", "bc"}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {{two_blocks}, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {{two_blocks.substr(0, 55), two_blocks.substr(55)},
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {{million_a}, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {{million_a.substr(0, 63), million_a.substr(63, 65), million_a.substr(128)},
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {{std::string("\0\xff", 2)},
       "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DigestOf(c.parts), c.digest) << c.parts.size() << " parts";
  }
}

// Finish starts afresh, so that one hash serves piece after piece.
TEST(Sha256Test, StartsAfreshAfterEachDigest) {
  Sha256 hash;
  hash.Update("abc");
  ASSERT_TRUE(hash.Finish().ok());
  hash.Update("abc");
  const auto again = hash.Finish();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(DigestText(again.value()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // With no Update since the last Finish, this must be the digest of no bytes at all.
  const auto empty = hash.Finish();
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(DigestText(empty.value()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256Test, ReadsDigestsAsSha256sumWritesThem) {
  const std::string text = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const auto digest = DigestFromText(text);
  ASSERT_TRUE(digest);
  EXPECT_EQ(DigestText(*digest), text);
  std::string upper = text;
  // The cast matters: std::toupper is undefined for negative values other than EOF, which a signed
  // char can hold.
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(DigestFromText(upper), digest);
  // Wrong lengths (0, 63 and 65), then 64 characters with one that is no hexadecimal digit, which
  // a length check alone would let through.
  for (const std::string& bad : {std::string(), text.substr(1), text + "0", "g" + text.substr(1),
                                 " " + text.substr(1), text.substr(0, 63) + "\n"}) {
    EXPECT_FALSE(DigestFromText(bad)) << bad;
  }
}

}  // namespace
}  // namespace orindel
