/*
 * Encrypts data for the current user with AES-256-GCM and opens it again. A key file per user,
 * made on first use, supplies the key, while the user's SID and the caller's entropy are bound in
 * as associated data. Both calls do their work inside Run, where helpers throw Refused to choose
 * the last error. The buffers handed out come from malloc and are released through LocalFree.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "registry_store.h"
#include "root_folders.h"

namespace platform {
namespace {

constexpr char kMagic[4] = {'S', 'D', 'P', '1'};
constexpr std::size_t kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;
// A blob is the magic, the nonce, the encrypted bytes and the tag, so it is 4 + 12 + 16 = 32 bytes
// longer than what it encrypts.
constexpr std::size_t kOverhead = sizeof kMagic + kNonceBytes + kTagBytes;

using Key = std::array<unsigned char, kKeyBytes>;

// A refusal with the last error to set.
struct Refused {
  DWORD error;
};

// Reads the key file `name` in the open folder; false when there is none.
bool ReadKey(int folder, const std::string& name, Key& key) {
  const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // Only a missing file counts as no key. Other failures, such as a symbolic link at the name,
    // refuse the call instead of letting UserKey make a new key.
    if (errno == ENOENT) return false;
    throw Refused{ERROR_INVALID_DATA};
  }
  struct stat info {};
  // The key is accepted only from a regular file of exactly 32 bytes that belongs to the effective
  // user and gives group and others no permissions.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0 || info.st_size != static_cast<off_t>(kKeyBytes) ||
      ::read(fd.get(), key.data(), key.size()) != static_cast<ssize_t>(key.size()))
    throw Refused{ERROR_INVALID_DATA};
  return true;
}

// The user's key, made on first use. Two processes making it at once agree on one: the new key
// is linked into place only where no key is, and the loser reads the winner's.
Key UserKey() {
  const UniqueFd folder = OpenFolderBelow(Root(), "protect");
  const std::string name = registry::CurrentUserSid() + ".key";
  Key key{};
  if (ReadKey(folder.get(), name, key)) return key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) throw Refused{ERROR_INVALID_DATA};
  // The process id keeps the names of concurrent processes apart. A leftover with the same name is
  // removed first because O_EXCL would fail on it.
  const std::string temp = name + ".new-" + std::to_string(::getpid());
  ::unlinkat(folder.get(), temp.c_str(), 0);
  {
    // The key is written and synced under the temporary name, so the final name does not appear
    // before the content is complete.
    const UniqueFd fd(::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd || ::write(fd.get(), key.data(), key.size()) != static_cast<ssize_t>(key.size()) ||
        ::fsync(fd.get()) != 0) {
      ::unlinkat(folder.get(), temp.c_str(), 0);
      throw Refused{ErrorFromErrno(errno)};
    }
  }
  // Unlike a rename, a link fails with EEXIST when the name is taken, so an existing key is not
  // replaced and blobs sealed with it can still be opened.
  const int linked = ::linkat(folder.get(), temp.c_str(), folder.get(), name.c_str(), 0);
  // Saved now because the unlink that follows may change errno.
  const int linkError = errno;
  ::unlinkat(folder.get(), temp.c_str(), 0);
  if (linked != 0 && linkError != EEXIST) throw Refused{ErrorFromErrno(linkError)};
  // Reading the winner's file overwrites the key generated here, which must not be used once
  // another is in place.
  if (linked != 0 && !ReadKey(folder.get(), name, key)) throw Refused{ERROR_INVALID_DATA};
  return key;
}

// What is bound to the blob besides the key: the user and the caller's entropy.
std::string AssociatedData(const DATA_BLOB* entropy) {
  std::string data = registry::CurrentUserSid();
  // The NUL marks where the SID ends and the entropy begins. Null and empty entropy give the same
  // bytes, so either opens what the other sealed.
  data.push_back('\0');
  if (entropy != nullptr && entropy->cbData != 0)
    data.append(reinterpret_cast<const char*>(entropy->pbData), entropy->cbData);
  return data;
}

// Frees the context on every way out of RunGcm.
struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Seals or opens `in` into `out` (same length); `tag` is written when sealing, checked when
// opening. False when OpenSSL refuses or the tag does not match.
bool RunGcm(bool seal, const Key& key, const unsigned char* nonce, const std::string& aad, const unsigned char* in,
            std::size_t size, unsigned char* out, unsigned char* tag) {
  CipherContext c;
  int length = 0;
  // The order matters: key and nonce first, then the associated data, passed with a null output so
  // that it is authenticated but not written, and then the text itself.
  if (c.ctx == nullptr || EVP_CipherInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce, seal ? 1 : 0) != 1 ||
      EVP_CipherUpdate(c.ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                       static_cast<int>(aad.size())) != 1 ||
      (size != 0 && EVP_CipherUpdate(c.ctx, out, &length, in, static_cast<int>(size)) != 1))
    return false;
  // The expected tag must be set before the final step, which does the comparison. Until that
  // succeeds, the bytes in `out` are unverified. When sealing, the tag exists only after the final
  // step.
  if (!seal && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) != 1) return false;
  if (EVP_CipherFinal_ex(c.ctx, out + size, &length) != 1) return false;
  return !seal || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
}

BYTE* Allocate(std::size_t size) {
  // malloc may answer null for size 0, which would look like lack of memory, so at least one byte
  // is asked for.
  auto* memory = static_cast<BYTE*>(std::malloc(size == 0 ? 1 : size));
  if (memory == nullptr) throw Refused{ERROR_OUTOFMEMORY};
  return memory;
}

bool ValidBlob(const DATA_BLOB* blob) { return blob != nullptr && (blob->pbData != nullptr || blob->cbData == 0); }

// Runs a call's work; a refusal sets its last error and answers FALSE.
template <class Work>
BOOL Run(Work&& work) noexcept {
  // bad_alloc and filesystem_error derive from std::exception, so their handlers must stay above
  // the general one. Since Run is noexcept, an exception that escaped would end the program.
  try {
    work();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  } catch (const Refused& refused) {
    SetLastError(refused.error);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_OUTOFMEMORY);
  } catch (const std::filesystem::filesystem_error& error) {
    AnswerRefusal(error);  // the root or its key folder cannot be used
  } catch (const std::exception&) {
    SetLastError(ERROR_ACCESS_DENIED);
  }
  return FALSE;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, void*, void*, DWORD,
                      DATA_BLOB* dataOut) {
  return Run([&] {
    if (!ValidBlob(dataIn) || dataOut == nullptr || (entropy != nullptr && !ValidBlob(entropy)))
      throw Refused{ERROR_INVALID_PARAMETER};
    const std::size_t descriptionUnits = description != nullptr ? WideLength(description) : 0;
    // The plain text is a 4-byte description length in characters, the description in 2-byte units
    // and then the data, numbers low byte first. A description of "ab" with 5 data bytes takes 4 +
    // 4 + 5 = 13 bytes and gives a blob of 45.
    std::vector<unsigned char> plain(4 + descriptionUnits * 2 + dataIn->cbData);
    for (int i = 0; i < 4; ++i) plain[i] = static_cast<unsigned char>(descriptionUnits >> (8 * i));
    for (std::size_t i = 0; i < descriptionUnits; ++i) {
      plain[4 + 2 * i] = static_cast<unsigned char>(description[i]);
      plain[5 + 2 * i] = static_cast<unsigned char>(description[i] >> 8);
    }
    if (dataIn->cbData != 0) std::memcpy(plain.data() + 4 + descriptionUnits * 2, dataIn->pbData, dataIn->cbData);
    // OpenSSL takes lengths as int, so the whole blob must stay within that range.
    if (plain.size() > 0x7FFFFFFF - kOverhead) throw Refused{ERROR_INVALID_PARAMETER};

    const Key key = UserKey();
    BYTE* out = Allocate(plain.size() + kOverhead);
    std::memcpy(out, kMagic, sizeof kMagic);
    unsigned char* nonce = out + sizeof kMagic;
    unsigned char* sealed = nonce + kNonceBytes;
    // Each call draws a new nonce, because GCM loses its protection when a nonce repeats under the
    // same key.
    if (RAND_bytes(nonce, kNonceBytes) != 1 ||
        !RunGcm(true, key, nonce, AssociatedData(entropy), plain.data(), plain.size(), sealed, sealed + plain.size())) {
      // Nothing else owns the buffer yet, so it is freed by hand before the throw.
      std::free(out);
      throw Refused{ERROR_INVALID_DATA};
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    *dataOut = {static_cast<DWORD>(plain.size() + kOverhead), out};
  });
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void*, void*, DWORD,
                        DATA_BLOB* dataOut) {
  return Run([&] {
    if (!ValidBlob(dataIn) || dataOut == nullptr || (entropy != nullptr && !ValidBlob(entropy)))
      throw Refused{ERROR_INVALID_PARAMETER};
    // The description length is present even when there is no description, so at least 36 bytes
    // are needed. This also keeps size - 4 below from wrapping.
    if (dataIn->cbData < kOverhead + 4 || std::memcmp(dataIn->pbData, kMagic, sizeof kMagic) != 0)
      throw Refused{ERROR_INVALID_DATA};
    const Key key = UserKey();
    const std::size_t size = dataIn->cbData - kOverhead;
    unsigned char* nonce = dataIn->pbData + sizeof kMagic;
    std::array<unsigned char, kTagBytes> tag{};
    std::memcpy(tag.data(), nonce + kNonceBytes + size, kTagBytes);
    std::vector<unsigned char> plain(size + 1);
    if (!RunGcm(false, key, nonce, AssociatedData(entropy), nonce + kNonceBytes, size, plain.data(), tag.data()))
      throw Refused{ERROR_INVALID_DATA};
    std::size_t descriptionUnits = 0;
    for (int i = 0; i < 4; ++i) descriptionUnits |= static_cast<std::size_t>(plain[i]) << (8 * i);
    // Dividing the space left avoids overflow from doubling an untested length. For 13 plain bytes
    // the limit is 4 units; a length of 2 leaves 13 - 4 - 4 = 5 data bytes.
    if (descriptionUnits > (size - 4) / 2) throw Refused{ERROR_INVALID_DATA};
    const std::size_t dataBytes = size - 4 - descriptionUnits * 2;
    BYTE* out = Allocate(dataBytes);
    std::memcpy(out, plain.data() + 4 + descriptionUnits * 2, dataBytes);
    if (description != nullptr) {
      // The description is an allocation of its own, with room for a terminator, and the caller
      // releases it separately from the data.
      auto* text = reinterpret_cast<WCHAR*>(Allocate((descriptionUnits + 1) * sizeof(WCHAR)));
      for (std::size_t i = 0; i < descriptionUnits; ++i)
        text[i] = static_cast<WCHAR>(plain[4 + 2 * i] | (plain[5 + 2 * i] << 8));
      text[descriptionUnits] = 0;
      *description = text;
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    *dataOut = {static_cast<DWORD>(dataBytes), out};
  });
}

// Must stay paired with the malloc in Allocate. Null is accepted, and the null result is how this
// call reports success.
HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}

}  // namespace platform
