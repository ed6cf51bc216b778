// The page reader on any bytes: the first byte says TIFF (even) or JPEG (odd). A refusal is a
// PageError; anything else escaping, a crash or a sanitizer report is a fault. A TIFF page is read
// twice, decoded and with its T.6 strip kept: both refuse the same pages (a kept strip the check
// refuses is decoded).
#include <cstdint>
#include <string>

#include "page_reader.h"

namespace {

// Whether the page is refused; a page read is whole.
bool Refused(std::string bytes, bool keepT6) {
  try {
    const pagecodec::MonoPage page = pagecodec::ReadMonoPage(std::move(bytes), keepT6);
    if (page.t6.empty() && page.rows.size() != page.RowBytes() * page.height) __builtin_trap();
    return false;
  } catch (const pagecodec::PageError&) {
    return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    if (Refused(bytes, true) != Refused(bytes, false)) __builtin_trap();
    return 0;
  }
  try {
    pagecodec::ReadJpegPage(std::move(bytes));
  } catch (const pagecodec::PageError&) {
  }
  return 0;
}
