// ROP3 on bytes: each result bit is the minterm sum of the truth table, computed on 64-bit words.
#include <cstring>

#include "draw.h"

namespace platform::gdi {

namespace {

// Bit i of rop is the result for the inputs P = i & 4, S = i & 2, D = i & 1. For example 0x5A has
// bits 1, 3, 4 and 6 set, and those four terms OR together to P ^ D.
inline std::uint64_t Evaluate(BYTE rop, std::uint64_t p, std::uint64_t s, std::uint64_t d) {
  std::uint64_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if ((rop >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

}  // namespace

void RopBytes(BYTE* d, const BYTE* s, const BYTE* p, std::size_t n, BYTE rop3) {
  switch (rop3) {
    case 0xAA:
      return;
    case 0xCC:
      std::memmove(d, s, n);
      return;
    case 0xF0:
      std::memcpy(d, p, n);
      return;
    case 0x00:
      std::memset(d, 0, n);
      return;
    case 0xFF:
      std::memset(d, 0xFF, n);
      return;
    default:
      break;
  }
  // Operands that do not affect the result are pointed at d, so the loops can load all three even
  // when the caller passed null.
  if (!RopUsesSource(rop3)) s = d;
  if (!RopUsesPattern(rop3)) p = d;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t pw, sw, dw;
    std::memcpy(&pw, p + i, 8);
    std::memcpy(&sw, s + i, 8);
    std::memcpy(&dw, d + i, 8);
    dw = Evaluate(rop3, pw, sw, dw);
    std::memcpy(d + i, &dw, 8);
  }
  // The cast drops the upper bits that ~ sets in a widened byte.
  for (; i < n; ++i) d[i] = static_cast<BYTE>(Evaluate(rop3, p[i], s[i], d[i]));
}

}  // namespace platform::gdi
