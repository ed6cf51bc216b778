#pragma once

// A picture file read through FreeImage within the picture bounds: its size is checked from its
// header before any pixel is held.
#include <FreeImage.h>

#include <QImage>
#include <filesystem>
#include <memory>

namespace leafwright {

struct FreeImageUnload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using FreeImageBitmap = std::unique_ptr<FIBITMAP, FreeImageUnload>;

// The picture in its own format, or nullptr for a damaged file, a format whose header cannot be
// read alone, or a picture past kMaxPictureSide, kMaxPicturePixels or kMaxPictureDecodedBytes.
FreeImageBitmap LoadBoundedPicture(const std::filesystem::path& path, FREE_IMAGE_FORMAT format);

// The picture one bit a pixel by the engine's halftone (QImage::Format_Mono, colour 0 black),
// made a band of rows at a time: no full-size colour copy is held beside the decoded picture.
QImage HalftoneBitmapToMono(FIBITMAP* bitmap);

// The picture as a top-down RGB32 image; a null image when it cannot be converted.
QImage ToImage(FIBITMAP* bitmap);

}  // namespace leafwright
