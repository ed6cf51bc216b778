// A bitmap file from outside: any bytes are refused with an error text or read into a page that
// the writer codes, in one of its three codings, into memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "leafwright_testing/fax_pages.h"
#include "leafwright/fax_page_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace leafwright;
  FaxBitmap bitmap;
  if (!ParseBitmapFile(std::span(data, size), bitmap).empty()) return 0;
  if (bitmap.pixels.size() != FaxRowBytes(bitmap.width) * bitmap.height) std::abort();
  leafwright::testing::MemoryFaxFile file;
  const int mode = static_cast<int>(size % 3);
  if (!BeginFaxPage(bitmap.width, bitmap.height, bitmap.whiteByte, mode, bitmap.resolution, file) ||
      !EncodeFaxRows(bitmap.pixels, bitmap.height) || !EndFaxPage())
    std::abort();
  return 0;
}
