// The format 16 soft font's segments and checksum.
#include "pclcommon/format16_soft_font.h"

#include <algorithm>

namespace pcl {
namespace {

// Big-endian regardless of the host: 10 becomes 00 00 00 0A.
void Append32(std::vector<BYTE>& out, uint32_t value) {
  out.insert(out.end(), {BYTE(value >> 24), BYTE(value >> 16), BYTE(value >> 8), BYTE(value)});
}

}  // namespace

std::optional<std::vector<BYTE>> BuildFormat16SoftFont(const Format16Header& header, std::span<const BYTE, 10> panose,
                                                       const TrueTypeImage& image, const KeptTables& kept) {
  const uint64_t gtSize = kept.Size();
  // The sum is taken in 64 bits, so it can't wrap before the comparison, and the size then fits
  // the four-byte length field.
  if (gtSize + kFormat16FixedBytes > 0x7FFFFFFF) return std::nullopt;
  std::vector<BYTE> out(reinterpret_cast<const BYTE*>(&header), reinterpret_cast<const BYTE*>(&header) + sizeof header);
  out.insert(out.end(), {'P', 'A'});
  Append32(out, 10);
  out.insert(out.end(), panose.begin(), panose.end());
  out.insert(out.end(), {'G', 'T'});
  // The length goes out ahead of the data, so kept.Size() has to equal the directory plus the
  // padded tables appended below.
  Append32(out, uint32_t(gtSize));
  const std::vector<BYTE> directory = KeptTableDirectory(kept);
  out.insert(out.end(), directory.begin(), directory.end());
  for (const KeptTable& table : kept.tables) {
    // A table, with its padding, that runs past the font's bytes refuses the font.
    const uint32_t present = std::min(table.length, table.paddedLength);
    const BYTE* data = image.At(table.fileOffset, table.paddedLength);
    if (data == nullptr) return std::nullopt;
    out.insert(out.end(), data, data + present);
    // Padding is written as zeros, whatever bytes follow the table in the font.
    out.insert(out.end(), table.paddedLength - present, 0);
  }
  out.insert(out.end(), {0xFF, 0xFF, 0, 0, 0, 0, 0});
  uint32_t sum = 0;
  // The bytes before index 64 stay out of the checksum.
  for (std::size_t i = 64; i < out.size(); ++i) sum += out[i];
  // Brings the summed bytes to a multiple of 256: a remainder of 48 gives 208. The outer modulo
  // turns 256 into 0 when the remainder is already 0.
  out.push_back(BYTE((256 - sum % 256) % 256));
  return out;
}

}  // namespace pcl
