/*
 * Turns the bytes of a bitmap resource into a QImage. Bytes that open with the PNG signature go to
 * Qt's PNG reader unchanged. Other bytes are taken as a packed bitmap: its header yields the
 * offset of the pixels, and a file header is put in front so that Qt's BMP reader can take it.
 * Loading by id first finds the bytes along the module chain, then follows the same path.
 */
#include "platform/bitmap_resource.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/error.h"
#include "platform/module_resource.h"

namespace platform::gui {
namespace {

constexpr BYTE kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr DWORD kCoreHeaderSize = 12;  // BITMAPCOREHEADER: 16-bit sizes, colours of 3 bytes
constexpr DWORD BI_ALPHABITFIELDS = 6;

// The caller checks that the value lies within the bytes. The copy is needed because the bytes
// need not be aligned for T.
template <class T>
T ReadAt(std::span<const BYTE> bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Where the pixels start in a packed bitmap: after the header, the masks a 40-byte header leaves
// out and the colour table; 0 when the header is not one Windows writes.
std::uint64_t PixelOffset(std::span<const BYTE> dib) {
  if (dib.size() < sizeof(DWORD)) return 0;
  const DWORD headerSize = ReadAt<DWORD>(dib, 0);
  if (headerSize == kCoreHeaderSize) {
    if (dib.size() < kCoreHeaderSize) return 0;
    const WORD bits = ReadAt<WORD>(dib, 10);
    // Three bytes a colour: 4 bits give 12 + 16 * 3 = 60.
    return kCoreHeaderSize + (bits <= 8 ? (std::uint64_t{1} << bits) * 3 : 0);
  }
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) return 0;
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return 0;
  const auto header = ReadAt<BITMAPINFOHEADER>(dib, 0);
  // Three DWORD masks, or four with alpha, follow a 40-byte header; the longer headers count
  // theirs in headerSize.
  std::uint64_t masks = 0;
  if (headerSize == 40 && header.biCompression == BI_BITFIELDS) masks = 12;
  if (headerSize == 40 && header.biCompression == BI_ALPHABITFIELDS) masks = 16;
  if (header.biBitCount > 32) return 0;
  // Computed in 64 bits so that a huge biClrUsed cannot wrap. With 8 bits and biClrUsed 0 the
  // offset is 40 + 256 * 4 = 1064.
  const std::uint64_t colours =
      header.biClrUsed != 0 ? header.biClrUsed : (header.biBitCount <= 8 ? std::uint64_t{1} << header.biBitCount : 0);
  return headerSize + masks + colours * 4;
}

}  // namespace

QImage ImageFromBitmapResource(std::span<const BYTE> bytes) {
  if (bytes.size() >= sizeof kPngSignature &&
      std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
    return QImage::fromData(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), "PNG");
  const std::uint64_t pixels = PixelOffset(bytes);
  const std::uint64_t fileSize = sizeof(BITMAPFILEHEADER) + std::uint64_t{bytes.size()};
  // The INT32_MAX limit also keeps the DWORD casts below lossless.
  if (pixels == 0 || pixels > bytes.size() || fileSize > INT32_MAX) return {};
  // Qt reads BMP files: the resource with the file header the resource compiler took off.
  const BITMAPFILEHEADER fileHeader{0x4D42, static_cast<DWORD>(fileSize), 0, 0,
                                    static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + pixels)};
  QByteArray file(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
  file.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return QImage::fromData(file, "BMP");
}

QImage LoadBitmapResource(std::span<const HMODULE> chain, UINT id) {
  const std::span<const BYTE> bytes = ResourceBytes(chain, MAKEINTRESOURCEW(id), RT_BITMAP);
  if (bytes.data() == nullptr) return {};
  return ImageFromBitmapResource(bytes);
}

}  // namespace platform::gui
