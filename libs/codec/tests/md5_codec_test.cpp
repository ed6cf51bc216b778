// RC4 keyed through MD5, as values stored by the Windows build were encrypted.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec_output.h"
#include "tavcodec/tavcodec.h"

namespace {

// Runs either direction, since encrypt and decrypt have the same signature. The result is copied
// before the output object frees the block.
std::vector<BYTE> Transform(decltype(&QelMD5Encrypt) f, const std::vector<BYTE>& input, const std::string& key) {
  ByteOutput out;
  EXPECT_EQ(f(input.data(), static_cast<DWORD>(input.size()), key.data(), static_cast<DWORD>(key.size()), &out.data,
              &out.length),
            QELCODEC_SUCCESS);
  EXPECT_TRUE(out.handedOver());
  if (!out.handedOver()) return {};
  return {out.data, out.data + out.length};
}

std::vector<BYTE> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// The RC4 key is the first 5 bytes of MD5("TestKey") followed by 11 zero bytes.
TEST(MD5Codec, KnownAnswer) {
  const std::vector<BYTE> expected = {0x7f, 0x38, 0x77, 0x32, 0xe2, 0xe9, 0xa9, 0xd2, 0xd4, 0x8f, 0xc3, 0x48, 0xb8};
  EXPECT_EQ(Transform(QelMD5Encrypt, Bytes("Hello, world!"), "TestKey"), expected);
  // Decrypting the fixed bytes pins this direction by itself, not merely as the inverse of
  // encrypt.
  EXPECT_EQ(Transform(QelMD5Decrypt, expected, "TestKey"), Bytes("Hello, world!"));
}

TEST(MD5Codec, RoundTripKeepsTheLength) {
  // The fixed seed gives the same bytes in every run. That matters for the one-byte input, which
  // would come out unchanged if its keystream byte were 0.
  std::mt19937 rng(3);
  // The explicit length keeps the leading zero byte in the third key; the last key is longer than
  // the 64-byte block MD5 works on.
  const std::string keys[] = {"", "k", std::string("\0\xFF\x80", 3), std::string(300, 'q')};
  for (std::size_t size : {1u, 5u, 31u, 32u, 33u, 1000u, 70000u}) {
    std::vector<BYTE> plain(size);
    for (BYTE& b : plain) b = static_cast<BYTE>(rng());
    for (const std::string& key : keys) {
      const std::vector<BYTE> cipher = Transform(QelMD5Encrypt, plain, key);
      EXPECT_EQ(cipher.size(), size);
      EXPECT_NE(cipher, plain);
      EXPECT_EQ(Transform(QelMD5Decrypt, cipher, key), plain);
    }
  }
}

TEST(MD5Codec, OtherKeyGivesOtherBytes) {
  // RC4 does not notice a wrong key: the call still succeeds, as Transform expects, and only the
  // bytes differ.
  const std::vector<BYTE> cipher = Transform(QelMD5Encrypt, Bytes("secret value"), "key one");
  EXPECT_NE(Transform(QelMD5Decrypt, cipher, "key two"), Bytes("secret value"));
}

// An empty input gives an empty block that the caller still frees.
TEST(MD5Codec, EmptyInputGivesAnEmptyBlock) {
  for (auto f : {QelMD5Encrypt, QelMD5Decrypt}) {
    ByteOutput out;
    // A null input is accepted because its length is 0.
    EXPECT_EQ(f(nullptr, 0, "key", 3, &out.data, &out.length), QELCODEC_SUCCESS);
    EXPECT_TRUE(out.handedOver());
    EXPECT_NE(out.data, nullptr);
    EXPECT_EQ(out.length, 0u);
  }
}
