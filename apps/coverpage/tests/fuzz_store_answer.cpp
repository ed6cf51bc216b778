// An answer of the device's cover page store: any bytes are read or refused without fault, and
// what a list answer gives always makes 5 or 20 slots.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "leafwright/cover_page_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace leafwright;
  CoverPageAnswer answer;
  (void)DecodeAnswerBytes(std::span(data, size), answer);
  std::vector<CoverPageEntry> entries;
  std::int32_t code = 0;
  if (DecodeListAnswerBytes(std::span(data, size), entries, code) == 0) {
    const std::size_t slots = StoreSlots(entries).size();
    if (slots != 5 && slots != 20) std::abort();
  }
  return 0;
}
