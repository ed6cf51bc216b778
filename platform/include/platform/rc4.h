#pragma once

// The RC4 stream cipher, as the Windows cryptography API keys it for the suite's stored data.
// Encrypting and decrypting are the same operation.
#include <array>
#include <cstddef>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

class PLATFORM_API RC4 {
 public:
  // `length` is 1 to 256 bytes.
  RC4(const BYTE* key, std::size_t length);

  // XORs `length` bytes in place with the next bytes of the key stream.
  void Apply(BYTE* data, std::size_t length);

 private:
  std::array<BYTE, 256> state_;
  BYTE i_ = 0;
  BYTE j_ = 0;
};

}  // namespace platform
