#include "base/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"

namespace orindel {
namespace {

TEST(CodePageTest, EncodesWithWindowsTableBothWays) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"report.pdf", "report.pdf"},
      {"～", "\x81\x60"},
      {"∥", "\x81\x61"},
      {"－", "\x81\x7c"},
      {"①", "\x87\x40"},
      {"ⅰ", "\xfa\x40"},
      {"\ue000", "\xf0\x40"},
      {"ソ", "\x83\x5c"},
      {"表", "\x95\x5c"},
      {"ﾌｧｲﾙ", "\xcc\xa7\xb2\xd9"},
      {" が存在しています。",
       "\x20\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42"},
      {"", ""},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(EncodeCp932(text), bytes) << text;
    EXPECT_EQ(DecodeCp932(bytes), text) << text;
  }
}

// Characters that the conversion table maps one way only, or not at all, and texts that are
// not UTF-8: a file name holding one of them cannot be written back as it is. U+0080 and
// U+F8F0 are in Windows' table alone, as the bytes 0x80 and 0xA0.
TEST(CodePageTest, RefusesWhatDoesNotComeBackUnchanged) {
  for (const std::string text :
       {"¥", "\u301c", "\u2016", "\u2212", "\u00a2", "\u00a3", "\u00ac", "\u2014", "é", "😀", "\xff",
        "a\xe3\x81", "\u0080", "\uf8f0", "\uf8f3"}) {
    EXPECT_EQ(EncodeCp932(text), std::nullopt) << text;
    // The text's own fault, not a conversion that cannot be set up.
    const Converted encoded = EncodeCp932OrError(text);
    ASSERT_FALSE(encoded.ok()) << text;
    EXPECT_EQ(encoded.error(), std::errc::illegal_byte_sequence) << text;
  }
  for (const std::string bytes : {"\x81", "\x82\x20", "\xa0", "\x80", "\xfd", "\xff", "\x85\x40"}) {
    EXPECT_EQ(DecodeCp932(bytes), std::nullopt) << ::testing::PrintToString(bytes);
    const Converted decoded = DecodeCp932OrError(bytes);
    ASSERT_FALSE(decoded.ok()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(decoded.error(), std::errc::illegal_byte_sequence);
  }
}

// A conversion the system lacks converts no text at all, and says so in its own terms rather
// than as a fault of the text.
TEST(CodePageTest, TellsAConversionThatCannotBeSetUpFromATextThatCannotBeConverted) {
  const Converted converted = ConvertTextOrError("UTF-8", "NO-SUCH-ENCODING", "a");
  ASSERT_FALSE(converted.ok());
  EXPECT_EQ(converted.error(), std::errc::not_supported);
  const Converted fine = ConvertTextOrError("UTF-16LE", "UTF-8", "a");
  ASSERT_TRUE(fine.ok());
  EXPECT_EQ(fine.value(), std::string("a\0", 2));
}

// 64-bit FNV-1a over a sequence of texts, each ended by a NUL.
class Digest {
 public:
  void Add(std::string_view text) {
    for (const char c : text) {
      Mix(static_cast<unsigned char>(c));
    }
    Mix(0);
  }
  std::uint64_t value() const { return value_; }

 private:
  void Mix(unsigned char byte) {
    value_ ^= byte;
    value_ *= 1099511628211u;
  }
  std::uint64_t value_ = 14695981039346656037u;
};

std::string Utf8Of(char32_t code) {
  const std::u16string unit(1, static_cast<char16_t>(code));
  return Utf8FromUtf16(unit);
}

// The whole table, one way and the other, is the same on Linux and on Windows: how many byte
// sequences decode and to what, and which characters encode and to what. A script that one
// system's program writes is read alike on the other, and a name refused on one is refused on
// both.
TEST(CodePageTest, TheWholeTableIsTheSameOnEverySystem) {
  Digest decoded;
  int decoded_count = 0;
  const auto decode = [&](const std::string& bytes) {
    if (const auto text = DecodeCp932(bytes)) {
      decoded.Add(bytes);
      decoded.Add(*text);
      ++decoded_count;
    }
  };
  for (int lead = 1; lead < 0x100; ++lead) {
    decode(std::string(1, static_cast<char>(lead)));
    if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        decode({static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
  }

  Digest encoded;
  int encoded_count = 0;
  for (char32_t code = 1; code < 0x10000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) {
      continue;
    }
    const std::string text = Utf8Of(code);
    if (const auto bytes = EncodeCp932(text)) {
      encoded.Add(text);
      encoded.Add(*bytes);
      ++encoded_count;
    }
  }

  // Measured with glibc's CP932; Wine's table gives the same once 0x80 is left out.
  EXPECT_EQ(decoded_count, 9794);
  EXPECT_EQ(decoded.value(), 6020808835582734857u);
  EXPECT_EQ(encoded_count, 9396);
  EXPECT_EQ(encoded.value(), 9827465089230749318u);
}

// UTF-16LE, as the settings file holds it when a value is outside the code page.
TEST(CodePageTest, ConvertsUtf16LittleEndian) {
  const std::string wide("\x06\x52\x72\x52\x3d\xd8\x00\xde\x61\x00", 10);  // 分割😀a
  EXPECT_EQ(ConvertText("UTF-8", "UTF-16LE", wide), "分割😀a");
  EXPECT_EQ(ConvertText("UTF-16LE", "UTF-8", "分割😀a"), wide);
  EXPECT_EQ(ConvertText("UTF-8", "UTF-16LE", std::string("\x3d\xd8\x61\x00", 4)), std::nullopt);
  EXPECT_EQ(ConvertText("UTF-8", "UTF-16LE", std::string("\x61\x00\x62", 3)), std::nullopt);
  EXPECT_EQ(ConvertText("UTF-16LE", "UTF-8", "a\xff"), std::nullopt);
  EXPECT_EQ(ConvertText("UTF-8", "NO-SUCH-ENCODING", "a"), std::nullopt);
}

}  // namespace
}  // namespace orindel
