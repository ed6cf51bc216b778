/*
 * Builds complete BMP files as byte strings and writes them to disk. Both builders put the 14-byte
 * file header in front: one wraps a DIB that already has its info header, the other writes a
 * 40-byte info header and the palette itself and turns the strip rows upside down. Numbers go out
 * byte by byte, low byte first, so the layout does not depend on struct packing.
 */
#include "bitmap_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace twainhost {
namespace {

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::string FileHeader(std::size_t total, std::size_t offset) {
  std::string header = "BM";
  Put32(header, static_cast<std::uint32_t>(total));
  Put32(header, 0);
  Put32(header, static_cast<std::uint32_t>(offset));
  return header;
}

// An inch is 254 tenths of a millimetre, so 300 dpi gives 3000000 / 254, cut to 11811.
std::uint32_t PixelsPerMetre(TW_FIX32 dpi) { return static_cast<std::uint32_t>(Fix32ToFloat(dpi) * 10000 / 254); }

}  // namespace

std::string BmpFromDib(const std::string& dib) {
  std::uint32_t colours = 0, bits = 0;
  if (dib.size() >= 40) {
    std::memcpy(&colours, dib.data() + 32, 4);
    std::uint16_t count = 0;
    std::memcpy(&count, dib.data() + 14, 2);
    bits = count;
  }
  // A count of 0 means the full palette at 8 bits or less: 8 bits give 256 entries, so the pixels
  // start at 14 + 40 + 1024 = 1078.
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  return FileHeader(14 + dib.size(), 14 + 40 + 4 * std::size_t{colours}) + dib;
}

std::string BmpFromStrips(const TW_IMAGEINFO& info, const std::string& rows, std::uint32_t bytesPerRow,
                          const TW_PALETTE8& palette) {
  const auto width = static_cast<std::uint32_t>(info.ImageWidth);
  const auto height = static_cast<std::uint32_t>(info.ImageLength);
  const int bits = info.BitsPerPixel;
  const std::uint32_t colours = bits <= 8 ? palette.NumColors : 0;
  std::string info_header;
  Put32(info_header, 40);
  Put32(info_header, width);
  Put32(info_header, height);
  Put16(info_header, 1);
  Put16(info_header, static_cast<std::uint32_t>(bits));
  Put32(info_header, 0);
  Put32(info_header, static_cast<std::uint32_t>(rows.size()));
  Put32(info_header, PixelsPerMetre(info.XResolution));
  Put32(info_header, PixelsPerMetre(info.YResolution));
  Put32(info_header, colours);
  Put32(info_header, 0);
  for (std::uint32_t i = 0; i < colours; ++i) {
    const TW_ELEMENT8& entry = palette.Colors[i];
    info_header +=
        {static_cast<char>(entry.Channel3), static_cast<char>(entry.Channel2), static_cast<char>(entry.Channel1), '\0'};
  }
  std::string pixels;
  pixels.reserve(rows.size());
  for (std::uint32_t row = height; row-- > 0;) {
    std::string line = rows.substr(std::size_t{row} * bytesPerRow, bytesPerRow);
    // BMP stores blue first; the size test keeps the swap inside a row that came out short.
    if (bits == 24)
      for (std::uint32_t x = 0; x < width && 3 * x + 2 < line.size(); ++x) std::swap(line[3 * x], line[3 * x + 2]);
    pixels += line;
  }
  return FileHeader(14 + info_header.size() + pixels.size(), 14 + info_header.size()) + info_header + pixels;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings a late disk error into the stream state; a failed open also ends as
  // false here.
  return static_cast<bool>(out.flush());
}

}  // namespace twainhost
