// Base64, URL and XML escaping and XML unescaping, with their exact outputs.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "codec_output.h"
#include "tavcodec/tavcodec.h"

namespace {

using namespace std::string_literals;

using Encoder = int (*)(const void*, DWORD, char**, DWORD*);

// Passes the length explicitly, so NUL bytes inside the input reach the encoder. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value. The marker text
// contains '<', which none of the three encodings emits, so a missing block can never pass for a
// correct result.
std::string Encode(Encoder encode, const std::string& input) {
  NarrowOutput out;
  EXPECT_EQ(encode(input.data(), static_cast<DWORD>(input.size()), &out.data, &out.length), QELCODEC_SUCCESS);
  return out.handedOver() ? out.text() : "<no block>";
}

// Also checks the NUL behind the text, which comparing the returned string alone would not notice.
std::string Decode(const std::string& input) {
  NarrowOutput out;
  EXPECT_EQ(QelXMLDecode(input.data(), static_cast<DWORD>(input.size()), &out.data, &out.length), QELCODEC_SUCCESS);
  if (!out.handedOver()) return "<no block>";
  EXPECT_EQ(out.terminator(), '\0');
  return out.text();
}

// The standard fixes the output sequence of mt19937, so a seed gives the same bytes on each run
// and a failure can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

}  // namespace

TEST(TextCodecs, EmptyInputHandsOverNothing) {
  // The pointer is valid here and the length is 0, so it is the length alone that makes the input
  // empty.
  for (Encoder encode : {QelBase64Encode, QelURLEncode, QelXMLEncode}) {
    NarrowOutput out;
    EXPECT_EQ(encode("x", 0, &out.data, &out.length), QELCODEC_SUCCESS);
    EXPECT_FALSE(out.handedOver());
    EXPECT_EQ(out.length, 0u);
  }
  NarrowOutput out;
  // With length 0 even a null input pointer has to succeed.
  EXPECT_EQ(QelXMLDecode(nullptr, 0, &out.data, &out.length), QELCODEC_SUCCESS);
  EXPECT_FALSE(out.handedOver());
  EXPECT_EQ(out.length, 0u);
}

TEST(Base64Encode, PadsTheLastGroup) {
  // The third byte triple splits into the 6-bit values 63, 63, 59 and 61, giving "//79", which
  // covers the end of the alphabet and bytes above 0x7F. The s suffix keeps the single NUL as a
  // one-byte input; a plain literal would convert to an empty string.
  const std::pair<std::string, std::string> cases[] = {
      {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},          {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"}, {"\0"s, "AA=="},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Encode(QelBase64Encode, input), expected) << expected;
}

// Every length around the group size, and one long input, equal libcrypto's encoder.
TEST(Base64Encode, MatchesLibcrypto) {
  std::vector<std::size_t> sizes;
  for (std::size_t n = 1; n <= 100; ++n) sizes.push_back(n);
  sizes.push_back(100000);
  for (std::size_t n : sizes) {
    const std::string input = RandomBytes(n, static_cast<unsigned>(n));
    // Four characters for each started group of three, plus the NUL that EVP_EncodeBlock appends:
    // n = 4 gives 4 * 2 + 1 = 9. The returned count leaves the NUL out, so the resize below cuts
    // to 8.
    std::string expected(4 * ((n + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                                        reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(n));
    expected.resize(static_cast<std::size_t>(written));
    EXPECT_EQ(Encode(QelBase64Encode, input), expected) << n;
  }
}

TEST(URLEncode, EscapesAllButUnreservedBytes) {
  // A space becomes '+', while a literal '+' has to become %2B to stay distinguishable. '~' and
  // '*' are escaped too, and the hex digits are upper case.
  const std::pair<std::string, std::string> cases[] = {
      {"a b&c~", "a+b%26c%7E"},
      {"*", "%2A"},
      {"\xE3", "%E3"},
      {"\0"s, "%00"},
      {"AZaz09-._", "AZaz09-._"},
      {"/?=+%", "%2F%3F%3D%2B%25"},
      {"\x7F\x80\xFF", "%7F%80%FF"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Encode(QelURLEncode, input), expected) << expected;
}

// An output far larger than the input grows through many steps and keeps every byte.
TEST(URLEncode, LongOutputIsComplete) {
  const std::string input = RandomBytes(20000, 7);
  std::string expected;
  // The unsigned type matters: a negative char would be invalid for isalnum and would print as
  // more than two hex digits.
  for (unsigned char c : input) {
    char escaped[4];
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
      expected += static_cast<char>(c);
    } else if (c == ' ') {
      expected += '+';
    } else {
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      expected += escaped;
    }
  }
  NarrowOutput out;
  // Called directly instead of through Encode, because the terminator is checked as well. ASSERT
  // leaves the test on failure, before the block is read.
  ASSERT_EQ(QelURLEncode(input.data(), static_cast<DWORD>(input.size()), &out.data, &out.length), QELCODEC_SUCCESS);
  EXPECT_EQ(out.text(), expected);
  EXPECT_EQ(out.terminator(), '\0');
}

TEST(XMLEncode, EscapesMarkupAndControlBytes) {
  // References carry no leading zeros, so a tab is &#x9; and not &#x09;. NUL is the control byte
  // that passes through raw, and bytes from 0x80 up stay as they are, which leaves UTF-8 text
  // intact.
  const std::pair<std::string, std::string> cases[] = {
      {"a<b c", "a&lt;b&#x20;c"},
      {"\t", "&#x9;"},
      {"\x01\x1F\x7F", "&#x1;&#x1F;&#x7F;"},
      {"&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
      {"a\0b"s, "a\0b"s},
      {"\x80\xC3\xA9\xFF", "\x80\xC3\xA9\xFF"},
      {"plain", "plain"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Encode(QelXMLEncode, input), expected) << expected;
}

TEST(XMLDecode, ResolvesReferences) {
  // A number turns into its bytes, highest first and without leading zero bytes, not into a UTF-8
  // character: 0x3042 gives 30 42 and 0x10000 gives 01 00 00. Zero still gives one NUL byte.
  // 4294967295 is the largest value that fits 32 bits.
  const std::pair<std::string, std::string> cases[] = {
      {"&#x41;&#66;&lt;", "AB<"},
      {"&#x3042;", "\x30\x42"},
      {"&#0;", "\0"s},
      {"&#x0;", "\0"s},
      {"&#x0041;", "A"},
      {"&#xfF;", "\xFF"},
      {"&#4294967295;", "\xFF\xFF\xFF\xFF"},
      {"&#x10000;", "\x01\x00\x00"s},
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"a&b&amp;c", "a&b&c"},
      {"x;y&lt;", "x;y<"},
      {"&&amp;", "&&"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Decode(input), expected) << input;
}

// What is not a reference it knows stays byte for byte, however it is malformed.
TEST(XMLDecode, KeepsWhatItCannotResolve) {
  // 4294967296 and 0x100000000 are both 2^32, one past the limit. Names and the 'x' prefix are
  // case-sensitive, and signs or blanks before the digits, which strtoul would accept, make the
  // reference unknown.
  for (const std::string input : {
           "&#X41;",        "&foo;",         "&amp",  "&#;",   "&ab12;",  "&#x;",    "&AMP;",
           "&#4294967296;", "&#x100000000;", "&#-1;", "&#+1;", "&#x+41;", "&#x 41;", "& amp;",
           "&#12a;",        "&#xg;",         "&",     "&&&",   ";",       "&lt",     "text &unterminated",
       })
    EXPECT_EQ(Decode(input), input);
}

TEST(XMLDecode, UndoesXMLEncode) {
  // These inputs already look like references. "&#x41;" is encoded to "&amp;#x41;" and must come
  // back as "&#x41;", not as "A", so the decoder may not scan its own output again.
  std::vector<std::string> inputs = {"&#x41;", "&amp;", "a&b;c", "\0&\0;"s};
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  inputs.push_back(all);
  // Lengths run from 1 to 1 + 49 * 37 = 1814 bytes.
  for (unsigned seed = 0; seed < 50; ++seed) inputs.push_back(RandomBytes(1 + seed * 37, seed));
  for (const std::string& input : inputs) EXPECT_EQ(Decode(Encode(QelXMLEncode, input)), input);
}
