/*
 * Hashes one byte range with MD5 through libcrypto's EVP calls, in the fixed order fetch, new
 * context, init, update, final. A failing EVP step goes to Fail with the exception type for that
 * step. The smart pointers release the algorithm and the context on every way out, including a
 * throw.
 */
#include "md5.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>
#include <new>

#include "exceptions.h"

namespace qelcodec {

namespace {

struct FreeMd {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct FreeMdContext {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Raises `Failure`, or std::bad_alloc when libcrypto failed for lack of memory. The thread's
// libcrypto error queue is left empty either way.
template <class Failure>
[[noreturn]] void Fail(const std::string& module, unsigned line) {
  // Read before the queue is cleared, since clearing discards the reason that decides which
  // exception is thrown.
  const bool outOfMemory = ERR_GET_REASON(ERR_peek_last_error()) == ERR_R_MALLOC_FAILURE;
  ERR_clear_error();
  if (outOfMemory) throw std::bad_alloc();
  throw Failure(module, line);
}

}  // namespace

MD5Digest ComputeMD5(const void* data, std::size_t length, const std::string& module) {
  const std::unique_ptr<EVP_MD, FreeMd> md(EVP_MD_fetch(nullptr, "MD5", nullptr));
  if (!md) Fail<MD5AcquireContextFailure>(module, __LINE__);
  const std::unique_ptr<EVP_MD_CTX, FreeMdContext> context(EVP_MD_CTX_new());
  if (!context) throw std::bad_alloc();
  if (EVP_DigestInit_ex(context.get(), md.get(), nullptr) != 1) Fail<MD5CreateHashFailure>(module, __LINE__);
  // An empty input skips the update, so `data` may be null; the result is then the digest of the
  // empty message.
  if (length != 0 && EVP_DigestUpdate(context.get(), data, length) != 1) Fail<MD5HashDataFailure>(module, __LINE__);
  MD5Digest digest{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1 || size != digest.size())
    Fail<MD5GetHashFailure>(module, __LINE__);
  return digest;
}

}  // namespace qelcodec
