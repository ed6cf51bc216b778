#pragma once

// RC4 keyed through MD5, as the Windows base cryptographic provider derives a default-length
// exportable RC4 key from an MD5 hash: the first 5 bytes (40 bits) of the digest of the key
// bytes, followed by 11 zero bytes of salt, make the 16-byte RC4 key. Values stored on Windows
// stay readable.
#include <array>
#include <cstddef>

#include "platform/types.h"

namespace qelcodec {

using RC4Key = std::array<BYTE, 16>;

// The RC4 key derived from `length` key bytes. Raises the MD5Exception of a failing hash step.
RC4Key DeriveRC4Key(const void* key, std::size_t length);

// Encrypts or decrypts (RC4 is its own inverse) `length` bytes into a new block of the same
// length on the C heap and hands it over; an empty input gives an empty block.
void TransformWithMD5Key(const void* input, std::size_t length, const void* key, std::size_t keyLength, BYTE** output,
                         DWORD* outputLength);

}  // namespace qelcodec
