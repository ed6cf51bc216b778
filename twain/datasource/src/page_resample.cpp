/*
 * Converts a decoded page to the pixel type, resolution and fixed paper size wanted for a
 * transfer. Both entry points run the same Resample; they differ in that a JPEG page already at
 * the target resolution is not scaled. Resample works out the scaled size, then the output size,
 * and copies the nearest source pixels onto a white page. Sizes it cannot use end in a
 * runtime_error, which the page converters turn into a pending error.
 */
#include "twain_datasource/page_resample.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "twain_datasource/capabilities.h"

namespace tavds {
namespace {

[[noreturn]] void Fail(const std::string& reason) { throw std::runtime_error("page conversion: " + reason); }

int BitCountOfPixelType(TW_UINT16 pixelType) { return pixelType == TWPT_RGB ? 24 : pixelType == TWPT_GRAY ? 8 : 1; }

// One source pixel as blue, green, red.
struct Colour {
  std::uint8_t b, g, r;
};

Colour PixelAt(const PageBitmap& page, const std::uint8_t* row, std::uint32_t x) {
  // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. A set bit is white.
  if (page.bitCount == 1) {
    const std::uint8_t v = ((row[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
    return {v, v, v};
  }
  if (page.bitCount == 8) return {row[x], row[x], row[x]};
  return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

void Put(PageBitmap& out, std::uint8_t* row, std::uint32_t x, Colour c) {
  if (out.bitCount == 24) {
    row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r;
    return;
  }
  // The weights add up to 1000, so white stays 255. Pure red gives 76245 / 1000 = 76, below 128
  // and therefore black in one-bit output.
  const auto grey = static_cast<std::uint8_t>((c.r * 299 + c.g * 587 + c.b * 114) / 1000);
  if (out.bitCount == 8) {
    row[x] = grey;
  } else if (grey < 128) {
    // Only black needs writing, because the rows start as 0xFF.
    row[x / 8] = static_cast<std::uint8_t>(row[x / 8] & ~(0x80u >> (x % 8)));
  }
}

std::uint32_t Scaled(std::uint32_t size, double factor) {
  const double scaled = std::floor(size * factor);
  // The negated comparison also catches NaN, and the upper limit keeps the cast within 32 bits.
  if (!(scaled >= 0) || scaled > 1e6) Fail("a scaled size out of range");
  return static_cast<std::uint32_t>(scaled);
}

PageBitmap Resample(PageBitmap page, const ConversionTargets& targets, bool jpeg) {
  if (page.width == 0 || page.height == 0 || page.xDpi == 0 || page.yDpi == 0) Fail("a page without pixels");
  const int bitCount = BitCountOfPixelType(targets.pixelType);
  bool scale = targets.convertResolution;
  if (scale && jpeg) scale = targets.xResolution != page.xDpi || targets.yResolution != page.yDpi;
  if (scale && (targets.xResolution < 1 || targets.yResolution < 1)) Fail("a target resolution below 1 dpi");
  // Nothing to change: the parameter is moved out, not copied.
  if (!scale && !targets.fixedSize && bitCount == page.bitCount) return page;

  PageBitmap out;
  out.bitCount = bitCount;
  std::uint32_t scaledWidth = page.width, scaledHeight = page.height;
  out.xDpi = page.xDpi;
  out.yDpi = page.yDpi;
  if (scale) {
    // 1700 pixels at 200 dpi become 2550 at 300 dpi. Each direction has its own factor, so unequal
    // source resolutions are evened out.
    scaledWidth = Scaled(page.width, targets.xResolution / page.xDpi);
    scaledHeight = Scaled(page.height, targets.yResolution / page.yDpi);
    out.xDpi = static_cast<std::uint32_t>(targets.xResolution);
    out.yDpi = static_cast<std::uint32_t>(targets.yResolution);
  }
  out.width = scaledWidth;
  out.height = scaledHeight;
  if (targets.fixedSize) {
    if (targets.paperWidth < 1 || targets.paperHeight < 1) Fail("a fixed size below 1");
    // Paper sizes count hundredths of an inch: 850 at 300 dpi gives 2550 pixels. The 64-bit
    // product cannot overflow.
    out.width = static_cast<std::uint32_t>(std::uint64_t(targets.paperWidth) * out.xDpi / 100);
    out.height = static_cast<std::uint32_t>(std::uint64_t(targets.paperHeight) * out.yDpi / 100);
  }
  if (out.width == 0 || out.height == 0) Fail("an output without pixels");
  // Tested before the allocation, so an oversized target never reserves memory.
  if (std::uint64_t{out.Stride()} * out.height > kMaxConvertedBytes) Fail("an output beyond the largest page");
  out.rows.assign(out.Stride() * out.height, 0xFF);

  // Nearest source pixel of each covered output pixel; the rest stays white.
  const std::uint32_t coveredWidth = std::min(out.width, scaledWidth);
  const std::uint32_t coveredHeight = std::min(out.height, scaledHeight);
  std::vector<std::uint32_t> sourceX(coveredWidth);
  for (std::uint32_t x = 0; x < coveredWidth; ++x)
    sourceX[x] = static_cast<std::uint32_t>(std::uint64_t{x} * page.width / scaledWidth);
  const std::size_t inStride = page.Stride(), outStride = out.Stride();
  for (std::uint32_t y = 0; y < coveredHeight; ++y) {
    // With 1000 source rows scaled to 1500, output row 3 reads source row 2. As y stays below
    // scaledHeight, the source row stays inside the page.
    const std::uint8_t* in = page.rows.data() + inStride * (std::uint64_t{y} * page.height / scaledHeight);
    std::uint8_t* row = out.rows.data() + outStride * y;
    for (std::uint32_t x = 0; x < coveredWidth; ++x) Put(out, row, x, PixelAt(page, in, sourceX[x]));
  }
  return out;
}

}  // namespace

ConversionTargets CurrentConversionTargets(bool convertResolution, bool fixedSize, int paperWidth, int paperHeight) {
  return ConversionTargets{.pixelType = CurrentPixelType(),
                           .convertResolution = convertResolution,
                           .xResolution = CurrentXResolution(),
                           .yResolution = CurrentYResolution(),
                           .fixedSize = fixedSize,
                           .paperWidth = paperWidth,
                           .paperHeight = paperHeight};
}

PageBitmap ResampleBitonalPage(PageBitmap page, const ConversionTargets& targets) {
  return Resample(std::move(page), targets, false);
}

PageBitmap ResampleJpegPage(PageBitmap page, const ConversionTargets& targets) {
  return Resample(std::move(page), targets, true);
}

}  // namespace tavds
