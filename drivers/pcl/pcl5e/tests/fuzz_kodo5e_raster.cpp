// Any source description, pixels and rectangles for the stretch and halftone (it reads nothing
// outside the buffers it is given and writes nothing outside the image), and any two rows for the
// delta-row compression (applying its commands to the seed gives the row back).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kodo5e/raster_rows.h"
#include "kodo5e/stretch_halftone.h"

namespace {

int16_t Int16(const std::uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

void CheckDeltaRow(const std::uint8_t* data, std::size_t size) {
  const std::size_t n = size / 2;
  if (n == 0) return;
  const BYTE* seed = data;
  const BYTE* row = data + n;
  std::vector<BYTE> out;
  BOOL identical, reserved;
  if (!kodo5e::CompressDeltaRow(seed, row, int32_t(n), out, identical, reserved)) std::abort();
  std::vector<BYTE> rebuilt(seed, seed + n);
  std::size_t at = 0, i = 0;
  while (i < out.size()) {
    const int count = (out[i] >> 5) + 1;
    std::size_t offset = out[i++] & 0x1F;
    if (offset == 31) do {
        if (i >= out.size()) std::abort();
        offset += out[i];
      } while (out[i++] == 255);
    at += offset;
    if (at + count > n || i + count > out.size()) std::abort();
    std::memcpy(&rebuilt[at], &out[i], std::size_t(count));
    at += std::size_t(count);
    i += std::size_t(count);
  }
  if (std::memcmp(rebuilt.data(), row, n) != 0 || (identical != 0) != out.empty() || reserved) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kParams = 17, kHeader = 40;
  if (size < kParams + kHeader) {
    CheckDeltaRow(data, size);
    return 0;
  }
  kodo5e::ThresholdMatrix matrix;
  matrix.width = data[0] & 1 ? 12 : 16;
  for (int i = 0; i < 256; ++i) matrix.thresholds[i] = BYTE(1 + (i * 97) % 254);
  const LONG destWidth = data[1] | (data[2] & 1) << 8, destHeight = data[3] | (data[4] & 1) << 8;
  const LONG destLeft = Int16(data + 5), destTop = Int16(data + 7);
  const LONG srcLeft = Int16(data + 9), srcTop = Int16(data + 11);
  const LONG srcWidth = Int16(data + 13), srcHeight = Int16(data + 15);
  // The description with whatever table the bytes hold, then the pixels, each in a buffer of its own
  // exact size.
  const std::size_t tableBytes = std::min<std::size_t>(size - kParams - kHeader, 1024);
  std::vector<BYTE> description(data + kParams, data + kParams + kHeader + tableBytes);
  std::vector<BYTE> pixels(data + kParams + kHeader + tableBytes, data + size);
  const kodo5e::MonoImage image{destWidth, destHeight, ((destWidth + 7) / 8 + 1) / 2 * 2};
  std::vector<BYTE> output(std::size_t(image.stride) * std::size_t(destHeight));
  kodo5e::StretchHalftoneBitmap(matrix, image, destLeft, destTop, destWidth, destHeight, srcLeft, srcTop, srcWidth,
                                srcHeight, pixels, description, output.data());
  CheckDeltaRow(data + kParams, size - kParams);
  return 0;
}
