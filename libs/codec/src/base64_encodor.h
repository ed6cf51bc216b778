#pragma once

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).
#include <cstddef>
#include <memory>

#include "platform/types.h"

namespace qelcodec {

class Base64Encodor {
 public:
  Base64Encodor(const BYTE* input, std::size_t length);

  // Encodes the whole input and hands the text over without a terminator; the length is
  // 4 * ceil(n / 3). Throws std::bad_alloc or std::length_error.
  void Encode(char** output, DWORD* outputLength);

 private:
  struct PImpl;
  std::shared_ptr<PImpl> pImpl_;
};

}  // namespace qelcodec
