#pragma once

// XML escaping of element texts and its reverse.
//
// Encoding: the markup characters & < > " ' become entity references, the bytes 0x01 to 0x20
// and 0x7F hexadecimal character references ("&#x9;"); every other byte, the zero byte and 0x80
// to 0xFF included, stays.
//
// Decoding: "&...;" references are resolved: the five entities (case-sensitive), "&#x<hex>;" and
// "&#<decimal>;" with a value that fits in 32 bits, emitted as its bytes, most significant first,
// without leading zero bytes. Anything else, an unclosed reference included, is copied unchanged;
// a second "&" before the ";" abandons the first.
#include <cstddef>

#include "platform/types.h"

namespace qelcodec {

class XMLEscapeCodec {
 public:
  // Each hands its output over with a zero byte behind it that the length does not count.
  // Throws std::bad_alloc or std::length_error.
  static void Encode(const BYTE* input, std::size_t length, char** output, DWORD* outputLength);
  static void Decode(const char* input, std::size_t length, char** output, DWORD* outputLength);
};

}  // namespace qelcodec
