// The per-user data protection: round trips, the key file, and blobs that must not open. The
// sealed form is checked against OpenSSL opening it with the key file, as the header describes.
#include "platform/data_protection.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// The key file is named after the user's SID and lies under the current test's root, so no key
// carries over from one test to another.
fs::path KeyPath() {
  return platform_testing::CurrentRoot() / "protect" / ("S-1-5-21-0-0-0-" + std::to_string(::geteuid()) + ".key");
}

std::string Protect(const std::string& secret, LPCWSTR description = nullptr, std::string entropy = {}) {
  DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
  DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(entropy.data())};
  DATA_BLOB out{};
  // Empty entropy is passed as none at all. An empty result can stand for failure because a blob
  // holds a magic, nonce and tag even when the secret is empty.
  if (!CryptProtectData(&in, description, entropy.empty() ? nullptr : &salt, nullptr, nullptr, 0, &out)) return {};
  std::string blob(reinterpret_cast<char*>(out.pbData), out.cbData);
  // The output buffer belongs to the caller, so it is released once its bytes are copied.
  LocalFree(out.pbData);
  return blob;
}

// The secret, or nullopt with the last error kept.
std::optional<std::string> Unprotect(std::string blob, std::u16string* description = nullptr,
                                     std::string entropy = {}) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
  DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(entropy.data())};
  DATA_BLOB out{};
  LPWSTR text = nullptr;
  if (!CryptUnprotectData(&in, description != nullptr ? &text : nullptr, entropy.empty() ? nullptr : &salt, nullptr,
                          nullptr, 0, &out))
    return std::nullopt;
  std::string secret(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  if (text != nullptr) *description = text;
  // text is still null here when the caller asked for no description.
  LocalFree(text);
  return secret;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DataProtectionTest, RoundTripsThroughAUserKeyOnlyTheUserReads) {
  const std::string blob = Protect("0042", u"box password", "Pagemill");
  ASSERT_FALSE(blob.empty());
  EXPECT_EQ(blob.find("0042"), std::string::npos);
  EXPECT_NE(Protect("0042", u"box password", "Pagemill"), blob);  // a fresh nonce each time

  std::u16string description;
  EXPECT_EQ(Unprotect(blob, &description, "Pagemill"), "0042");
  EXPECT_EQ(description, u"box password");
  EXPECT_EQ(Unprotect(Protect("")), "");

  struct stat info {};
  // lstat does not follow links, so mode and size are those of the entry itself.
  ASSERT_EQ(::lstat(KeyPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // 32 bytes are the 256 bits that the AES-256 decryption below takes as its key.
  EXPECT_EQ(info.st_size, 32);
  ASSERT_EQ(::lstat(KeyPath().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  // OpenSSL opens it with the key file: magic, nonce, sealed text, tag, the SID and entropy bound.
  const std::string key = ReadAll(KeyPath());
  // The zero byte marks where the SID ends, so digits at the start of the entropy cannot pass for
  // part of it. It is built by count because the literal "\0" would append nothing.
  const std::string aad = "S-1-5-21-0-0-0-" + std::to_string(::geteuid()) + std::string(1, '\0') + "Pagemill";
  ASSERT_EQ(blob.substr(0, 4), "SDP1");
  const auto* bytes = reinterpret_cast<const unsigned char*>(blob.data());
  // Magic, nonce and tag take 4 + 12 + 16 = 32 bytes; the rest is sealed text. Here that is 4 + 24
  // + 4 = 32 bytes in a blob of 64.
  const std::size_t sealed = blob.size() - 32;
  std::string plain(sealed, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  EXPECT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               bytes + 4),
            1);
  // With a null output the bytes are only authenticated, not decrypted. GCM needs them before any
  // sealed text.
  EVP_DecryptUpdate(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()), static_cast<int>(aad.size()));
  EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n, bytes + 16, static_cast<int>(sealed));
  // The tag must be set before the final call, which compares it; until that call returns 1 the
  // decrypted text is unverified.
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char*>(bytes + 16 + sealed));
  EXPECT_EQ(EVP_DecryptFinal_ex(ctx, nullptr, &n), 1);
  EVP_CIPHER_CTX_free(ctx);
  // The description comes before the secret: its length as a little-endian 32-bit number, then its
  // UTF-16 text. The length counts characters, so box password gives 12 (0x0C) and takes 24 bytes.
  // The explicit sizes keep the zero bytes of the literals.
  EXPECT_EQ(plain, std::string("\x0C\0\0\0", 4) + std::string("b\0o\0x\0 \0p\0a\0s\0s\0w\0o\0r\0d\0", 24) + "0042");
}

TEST(DataProtectionTest, ForeignOrDamagedBlobsGiveNothing) {
  const std::string blob = Protect("1234", nullptr, "one");
  ASSERT_FALSE(blob.empty());
  // One flipped bit in each byte in turn reaches the magic, nonce, sealed text and tag, and each
  // must be noticed.
  for (std::size_t i = 0; i < blob.size(); ++i) {
    std::string damaged = blob;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    // Cleared so that the error checked below cannot be left over from the previous round.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Unprotect(damaged, nullptr, "one"), std::nullopt) << "byte " << i;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << "byte " << i;
  }
  EXPECT_EQ(Unprotect(blob.substr(0, blob.size() - 1), nullptr, "one"), std::nullopt);
  EXPECT_EQ(Unprotect(blob, nullptr, "two"), std::nullopt);
  EXPECT_EQ(Unprotect(blob), std::nullopt);
  EXPECT_EQ(Unprotect(""), std::nullopt);

  // Another user holds another key.
  const std::string otherKey(32, '\x5A');
  fs::remove(KeyPath());
  std::ofstream(KeyPath(), std::ios::binary) << otherKey;
  // With 32 bytes and mode 0600 the new key file is acceptable in form, so the refusal must come
  // from a key that does not fit the blob.
  fs::permissions(KeyPath(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Unprotect(blob, nullptr, "one"), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

// A key file that is damaged, open to others or a link is refused and left as it is.
TEST(DataProtectionTest, RefusesAnUnsoundKeyFile) {
  ASSERT_FALSE(Protect("1").empty());
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"short", [] { std::ofstream(KeyPath(), std::ios::binary | std::ios::trunc) << "short"; }},
      {"readable by others", [] { fs::permissions(KeyPath(), fs::perms::others_read, fs::perm_options::add); }},
      {"a link",
       [] {
         // The real key keeps its content and mode, which leaves the link as the only reason to
         // refuse.
         const fs::path real = KeyPath().parent_path() / "real.key";
         fs::rename(KeyPath(), real);
         fs::create_symlink(real, KeyPath());
       }},
  };
  for (const Case& c : cases) {
    // Each case starts with a new folder and key, so the damage of one does not reach the next.
    fs::remove_all(KeyPath().parent_path());
    ASSERT_FALSE(Protect("1").empty()) << c.name;
    c.spoil();
    // For a link its target path is compared, because reading through it would show the same key
    // even if the link had been replaced by a plain file.
    const std::string before = fs::is_symlink(KeyPath()) ? fs::read_symlink(KeyPath()).string() : ReadAll(KeyPath());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Protect("1"), "") << c.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.name;
    EXPECT_EQ(fs::is_symlink(KeyPath()) ? fs::read_symlink(KeyPath()).string() : ReadAll(KeyPath()), before) << c.name;
  }
}

}  // namespace
