// The page reader on any bytes: the first byte says TIFF (even) or JPEG (odd). A refusal is a
// PageError; anything else escaping, a crash or a sanitizer report is a fault.
#include <cstdint>
#include <string>

#include "page_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (data[0] % 2 == 0) {
      const pagecodec::MonoPage page = pagecodec::ReadMonoPage(std::move(bytes));
      if (page.rows.size() != page.RowBytes() * page.height) __builtin_trap();
    } else {
      pagecodec::ReadJpegPage(std::move(bytes));
    }
  } catch (const pagecodec::PageError&) {
  }
  return 0;
}
