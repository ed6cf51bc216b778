/*
 * Expands packed raster data into plain bytes for both the PCL 5 and the PCL XL reader. DecodeRow
 * picks a row decoder by mode, while FillPackBits unpacks a block of known size that may span many
 * rows. An empty optional means success; otherwise it holds the reason, to which the callers add a
 * stream offset. After a failure the output may hold a partial result.
 */
#include "raster_rows.h"

namespace pclread::raster {
namespace {

// Appends `count` copies of `value`, refusing to grow past `limit`.
bool Put(std::vector<std::uint8_t>& row, std::size_t at, std::uint8_t value, std::size_t limit) {
  if (at >= limit) return false;
  // A gap before `at` is filled with zeros, which lets a delta row reach past the end of a short
  // seed.
  if (row.size() <= at) row.resize(at + 1, 0);
  row[at] = value;
  return true;
}

// Reads pairs of a repeat count less one and a byte: 02 FF gives FF FF FF.
std::optional<std::string> RunLength(std::span<const std::uint8_t> data, std::size_t limit,
                                     std::vector<std::uint8_t>& row) {
  if (data.size() % 2 != 0) return "run-length data of an odd length";
  row.clear();
  for (std::size_t i = 0; i < data.size(); i += 2)
    for (int n = 0; n <= data[i]; ++n)
      if (!Put(row, row.size(), data[i + 1], limit)) return "raster row longer than declared";
  return std::nullopt;
}

std::optional<std::string> PackBits(std::span<const std::uint8_t> data, std::size_t limit,
                                    std::vector<std::uint8_t>& row) {
  row.clear();
  for (std::size_t i = 0; i < data.size();) {
    // The sign picks the form: 02 is followed by three literal bytes, FE (-2) repeats the next
    // byte three times, and 80 (-128) does nothing.
    const int control = static_cast<std::int8_t>(data[i++]);
    if (control == -128) continue;
    if (control >= 0) {
      if (data.size() - i < static_cast<std::size_t>(control) + 1) return "packbits literal cut short";
      for (int n = 0; n <= control; ++n)
        if (!Put(row, row.size(), data[i++], limit)) return "raster row longer than declared";
    } else {
      if (i >= data.size()) return "packbits run cut short";
      const std::uint8_t value = data[i++];
      for (int n = 0; n < 1 - control; ++n)
        if (!Put(row, row.size(), value, limit)) return "raster row longer than declared";
    }
  }
  return std::nullopt;
}

// The seed row with runs of bytes replaced: each command byte gives the count (3 high bits, plus
// one) and the offset from the byte after the last replaced one (5 low bits; 31 continues in the
// following bytes while they are 255).
std::optional<std::string> DeltaRow(std::span<const std::uint8_t> data, std::size_t limit,
                                    std::vector<std::uint8_t>& row) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < data.size();) {
    // For 41 the high bits give 2 + 1 = 3 bytes and the low bits offset 1, so bytes 1 to 3 are
    // replaced. An offset of 31 followed by FF 04 adds up to 31 + 255 + 4 = 290.
    const std::size_t count = (data[i] >> 5) + 1;
    std::size_t offset = data[i++] & 0x1F;
    if (offset == 31) {
      for (;;) {
        if (i >= data.size()) return "delta row offset cut short";
        const std::uint8_t more = data[i++];
        offset += more;
        if (more != 255) break;
      }
    }
    if (data.size() - i < count) return "delta row replacement cut short";
    // `at` already stands after the last replaced byte, so offsets accumulate; skipped bytes keep
    // their seed values.
    at += offset;
    for (std::size_t n = 0; n < count; ++n)
      if (!Put(row, at++, data[i++], limit)) return "raster row longer than declared";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FillPackBits(std::span<const std::uint8_t> data, std::size_t size,
                                        std::vector<std::uint8_t>& block) {
  block.clear();
  std::size_t i = 0;
  while (block.size() < size) {
    if (i >= data.size()) return "image block short of its rows";
    const int control = static_cast<std::int8_t>(data[i++]);
    if (control == -128) continue;
    if (control >= 0) {
      if (data.size() - i < static_cast<std::size_t>(control) + 1) return "packbits literal cut short";
      block.insert(block.end(), data.begin() + i, data.begin() + i + control + 1);
      i += control + 1;
    } else {
      if (i >= data.size()) return "packbits run cut short";
      // A run may overshoot `size` by up to 127 bytes; the resize at the end trims that.
      block.insert(block.end(), 1 - control, data[i++]);
    }
  }
  if (i != data.size()) return "image data past its rows";
  block.resize(size);
  return std::nullopt;
}

std::optional<std::string> DecodeRow(int mode, std::span<const std::uint8_t> data, std::size_t limit,
                                     std::vector<std::uint8_t>& row) {
  // For mode 3 the caller must pass the seed in `row`; the other modes discard what it held.
  switch (mode) {
    case 0:
      if (data.size() > limit) return "raster row longer than declared";
      row.assign(data.begin(), data.end());
      return std::nullopt;
    case 1:
      return RunLength(data, limit, row);
    case 2:
      return PackBits(data, limit, row);
    case 3:
      return DeltaRow(data, limit, row);
    default:
      return "raster compression mode " + std::to_string(mode) + " is not read";
  }
}

}  // namespace pclread::raster
