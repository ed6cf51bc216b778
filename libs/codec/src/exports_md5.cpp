// The RC4 pair keyed through MD5. Unlike the other exports they set the output length on
// success only.
#include "export_guard.h"
#include "heap_block.h"
#include "md5_codec.h"
#include "tavcodec/tavcodec.h"

namespace {

// Serves both directions: RC4 XORs the data with a keystream that depends only on the key, so a
// second pass under the same key restores the input.
int Transform(const void* input, DWORD inputLength, const void* key, DWORD keyLength, BYTE** output,
              DWORD* outputLength) {
  return qelcodec::RunGuarded([&] {
    qelcodec::CheckArguments(input, inputLength, output, outputLength);
    // The key passes the same check as the input. A throw from either check skips the transform
    // and comes back as a result code.
    qelcodec::CheckArguments(key, keyLength, output, outputLength);
    qelcodec::TransformWithMD5Key(input, inputLength, key, keyLength, output, outputLength);
    return QELCODEC_SUCCESS;
  });
}

}  // namespace

SUITE_EXPORT int QelMD5Encrypt(const void* input, DWORD inputLength, const void* key, DWORD keyLength, BYTE** output,
                               DWORD* outputLength) {
  return Transform(input, inputLength, key, keyLength, output, outputLength);
}

SUITE_EXPORT int QelMD5Decrypt(const void* input, DWORD inputLength, const void* key, DWORD keyLength, BYTE** output,
                               DWORD* outputLength) {
  return Transform(input, inputLength, key, keyLength, output, outputLength);
}
