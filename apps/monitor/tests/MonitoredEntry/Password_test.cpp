/*
 * Holds the password codec against an RC4 computation made here, then checks decryption, odd
 * lengths and key changes. Reference builds the expected bytes from a text and a key, so a shared
 * error in Encrypt and Decrypt cannot hide behind a round trip. The key is process-wide state in
 * ConfigSnapshot, so a test that changes it must put the default back before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <openssl/evp.h>

#include "MonitoredEntry/Password.h"
#include "System/ConfigSnapshot.h"
#include "bramble/exception.h"

namespace Watchpost::MonitoredEntry {
namespace {

// The expected bytes: RC4 over UTF-16LE under the provider's default key from the MD5 digest of
// the key (its first 5 bytes, then 11 zero bytes of salt); the digest from OpenSSL.
PasswordBytes Reference(const std::u16string& text, const std::string& key) {
  unsigned char digest[16];
  unsigned int digestLength = 0;
  EVP_Digest(key.data(), key.size(), digest, &digestLength, EVP_md5(), nullptr);
  std::vector<unsigned char> plain;
  for (char16_t c : text) {
    plain.push_back(c & 0xFF);
    plain.push_back(c >> 8);
  }
  // RC4 by hand, so the test does not depend on OpenSSL's legacy provider.
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  unsigned char rc4Key[16] = {};
  std::copy_n(digest, 5, rc4Key);
  for (int i = 0, j = 0; i < 256; ++i) {
    // The schedule cycles over all 16 bytes, zeros included; cycling over the 5 digest bytes alone
    // would give another key stream.
    j = (j + s[i] + rc4Key[i % 16]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  PasswordBytes out;
  int i = 0, j = 0;
  for (unsigned char p : plain) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    out.push_back(p ^ s[(s[i] + s[j]) & 0xFF]);
  }
  return out;
}

TEST(PasswordCodec, MatchesTheReferenceAndRoundTrips) {
  for (const char16_t* text : {u"secret", u"p\u00e4ss", u"x"}) {
    const PasswordBytes bytes = PasswordCodec::Encrypt(text);
    EXPECT_EQ(bytes, Reference(text, ConfigSnapshot::kDefaultStoredPasswordKey));
    EXPECT_EQ(bytes.size(), 2 * std::u16string(text).size());
    EXPECT_EQ(PasswordCodec::Decrypt(bytes), text);
    EXPECT_EQ(Password(text), Password(text)) << "no salt: equal texts store equal bytes";
  }
  EXPECT_TRUE(PasswordCodec::Encrypt(u"").empty());
  EXPECT_EQ(Password().ToString(), u"");
  EXPECT_TRUE(Password().IsValid());
}

TEST(PasswordCodec, OddLengthAndAnotherKey) {
  PasswordBytes bytes = PasswordCodec::Encrypt(u"ab");
  // Two characters encrypt to 4 bytes. The 3 that remain hold one whole code unit and a half, and
  // the half is dropped.
  bytes.pop_back();
  EXPECT_EQ(PasswordCodec::Decrypt(bytes).size(), 1u);

  // The object keeps encrypted bytes and decrypts in ToString, so it reads wrongly under another
  // key and correctly again once the default is back.
  const Password stored(u"secret");
  ConfigSnapshot::SetStoredPasswordKey("ABCDEFGHIJ");
  EXPECT_NE(stored.ToString(), u"secret");
  ConfigSnapshot::SetStoredPasswordKey(ConfigSnapshot::kDefaultStoredPasswordKey);
  EXPECT_EQ(stored.ToString(), u"secret");
}

TEST(StoredPasswordKey, OnlyTenAsciiCharacters) {
  // The last two have the right length and are refused for a byte above 0x7F and an embedded NUL,
  // which the explicit length keeps in the string.
  for (const std::string& bad : {std::string(), std::string("SHORT"), std::string("ELEVENCHARS"),
                                 std::string("QUORVANTE\xC3", 10), std::string("QUORVA\0TEL", 10)})
    EXPECT_THROW(ConfigSnapshot::SetStoredPasswordKey(bad), bramble::defective_config) << bad;
  EXPECT_EQ(ConfigSnapshot::StoredPasswordKey(), "QUORVANTEL");
}

}  // namespace
}  // namespace Watchpost::MonitoredEntry
