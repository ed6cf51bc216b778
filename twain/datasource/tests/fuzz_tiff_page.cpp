// Page files from a device: any bytes, read as a TIFF page and decoded, as a JPEG page, and as a
// bare CCITT strip. Every path either refuses the bytes with an exception or hands on exactly the
// page's rows, within the page bound.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "ccittstrip/ccitt_decoder.h"
#include "twain_datasource/jpeg_page.h"
#include "twain_datasource/tiff_page.h"

namespace {

void TiffPath(const std::string& bytes) {
  tavds::MemoryTiffInput input(bytes);
  tavds::TiffPage page;
  try {
    page = tavds::OpenTiffPage(input, 0);
  } catch (const std::runtime_error&) {
    return;
  }
  if (page.width > tavds::kMaxPageWidth || page.height > tavds::kMaxPageHeight) __builtin_trap();
  std::uint64_t rows = 0;
  try {
    tavds::DecodeTiffPage(page, input, [&](const std::uint8_t*, std::size_t count) { rows += count; });
  } catch (const std::runtime_error&) {
    return;
  }
  if (rows != page.height) __builtin_trap();
}

void JpegPath(const std::string& bytes) {
  for (const auto scale : {tavds::JpegScale::Full, tavds::JpegScale::Eighth}) {
    try {
      const tavds::PageBitmap page = tavds::DecodeJpegPage(bytes, scale, scale == tavds::JpegScale::Full);
      if (page.rows.size() != page.Stride() * page.height) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
  }
}

// The first three bytes choose the width, the coding and the bit order.
void CcittPath(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const std::uint32_t width = 1 + (data[0] | data[1] << 8) % ccittstrip::CcittDecoder::kMaxWidth;
  const auto mode = static_cast<ccittstrip::CcittDecoder::Mode>(data[2] % 3);
  const std::uint32_t stride = (width + 31) / 32 * 4;
  ccittstrip::CcittDecoder decoder(width, stride, mode, data[2] & 4);
  std::size_t at = 3;
  std::uint64_t rows = 0;
  decoder.DecodeStrip(
      size - 3, 100,
      [&](std::uint8_t* buffer, std::size_t bytes) {
        const std::size_t n = std::min(bytes, size - at);
        std::copy_n(data + at, n, buffer);
        at += n;
        return n;
      },
      [&](const std::uint8_t*, std::size_t count) { rows += count; });
  if (rows != 100) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TiffPath(bytes);
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) JpegPath(bytes);
  CcittPath(data, size);
  return 0;
}
