#include "rop3.h"

#include <utility>

namespace qx71xpgd {
namespace {

// The code's minterms, folded at compile time into the few terms each code needs.
template <unsigned Code>
void Rop3(BYTE* dest, BYTE s, BYTE p) {
  const unsigned d = *dest;
  unsigned result = 0;
  for (unsigned term = 0; term < 8; ++term) {
    if (!((Code >> term) & 1)) continue;
    const unsigned pp = (term & 4) ? p : ~unsigned(p);
    const unsigned ss = (term & 2) ? s : ~unsigned(s);
    const unsigned dd = (term & 1) ? d : ~d;
    result |= pp & ss & dd;
  }
  *dest = BYTE(result);
}

template <std::size_t... Codes>
constexpr std::array<Rop3Handler, 256> MakeTable(std::index_sequence<Codes...>) {
  return {&Rop3<Codes>...};
}

}  // namespace

const std::array<Rop3Handler, 256>& Rop3Handlers() {
  static constexpr std::array<Rop3Handler, 256> table = MakeTable(std::make_index_sequence<256>{});
  return table;
}

}  // namespace qx71xpgd
