/*
 * Turns key bytes into an RC4 key by way of MD5 and runs the cipher over a copy of the input,
 * which itself stays unchanged.
 */
#include "md5_codec.h"

#include <algorithm>
#include <cstring>

#include "heap_block.h"
#include "md5.h"
#include "platform/rc4.h"

namespace qelcodec {

namespace {

constexpr char kModule[] = "MD5Codec";
constexpr std::size_t kDefaultKeyBytes = 5;  // the provider's default RC4 key length, 40 bits

}  // namespace

RC4Key DeriveRC4Key(const void* key, std::size_t length) {
  const MD5Digest digest = ComputeMD5(key, length, kModule);
  RC4Key rc4Key{};  // the salt: zero bytes behind the key bits
  std::copy_n(digest.begin(), kDefaultKeyBytes, rc4Key.begin());
  return rc4Key;
}

void TransformWithMD5Key(const void* input, std::size_t length, const void* key, std::size_t keyLength, BYTE** output,
                         DWORD* outputLength) {
  // HandOver checks this too, but here an over-long input fails before any hashing or allocation.
  CheckOutputLength(length);
  const RC4Key rc4Key = DeriveRC4Key(key, keyLength);
  HeapBlock<BYTE> block = AllocateBlock<BYTE>(length);
  // memcpy must not get a null pointer even for 0 bytes, and an empty input may be null.
  if (length != 0) std::memcpy(block.get(), input, length);
  platform::RC4(rc4Key.data(), rc4Key.size()).Apply(block.get(), length);
  HandOver(std::move(block), length, output, outputLength);
}

}  // namespace qelcodec
