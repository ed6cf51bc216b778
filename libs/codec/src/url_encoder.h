#pragma once

// Form encoding of bytes: letters, digits, "-", "." and "_" stay, a space becomes "+", every
// other byte "%XX" with upper-case digits.
#include <cstddef>

#include "platform/types.h"

namespace qelcodec {

// Encodes and hands the text over with a zero byte behind it. Throws std::bad_alloc or
// std::length_error.
void UrlEncode(const BYTE* input, std::size_t length, char** output, DWORD* outputLength);

}  // namespace qelcodec
