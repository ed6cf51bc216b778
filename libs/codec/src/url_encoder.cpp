/*
 * Form-encodes bytes by copying runs of unchanged ones whole and writing an escape between runs,
 * using a lookup table built at compile time.
 */
#include "url_encoder.h"

#include <array>

#include "output_buffer.h"

namespace qelcodec {

namespace {

constexpr std::size_t kStep = 128;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Explicit ASCII ranges keep the result independent of the locale; bytes from 0x80 up are always
// escaped.
constexpr std::array<bool, 256> MakeUnchanged() {
  std::array<bool, 256> unchanged{};
  for (int c = 0; c < 256; ++c)
    unchanged[c] =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
  return unchanged;
}
constexpr std::array<bool, 256> kUnchanged = MakeUnchanged();

}  // namespace

void UrlEncode(const BYTE* input, std::size_t length, char** output, DWORD* outputLength) {
  OutputBuffer out(kStep);
  // Enough for a text without "%XX" escapes plus its closing zero byte.
  out.Reserve(length + 1);
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const BYTE c = input[i];
    if (kUnchanged[c]) continue;
    // The pending run must go out before the escape to keep the order; between adjacent escapes it
    // is empty.
    out.Append(reinterpret_cast<const char*>(input + runStart), i - runStart);
    runStart = i + 1;
    if (c == ' ') {
      *out.Extend(1) = '+';
    } else {
      char* at = out.Extend(3);
      at[0] = '%';
      // '/' is 0x2F and becomes "%2F".
      at[1] = kHexDigits[c >> 4];
      at[2] = kHexDigits[c & 0xF];
    }
  }
  out.Append(reinterpret_cast<const char*>(input + runStart), length - runStart);
  out.HandOverText(output, outputLength);
}

}  // namespace qelcodec
