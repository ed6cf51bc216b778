#pragma once

// Small page files made with libtiff and libjpeg, or as the device makes them (the simulator's page
// maker), for the encoders' tests and benchmark, the TIFF pages as libtiff decodes them, and the
// encoders' page names.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devicesim/page_maker.h"

namespace pagecodec_testing {

// A 1-bit page: rows of (width + 7) / 8 bytes, 1 = black, padding bits 0.
struct Bitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float xDpi = 0;
  float yDpi = 0;
  std::vector<std::uint8_t> rows;
  bool operator==(const Bitmap&) const = default;
};

// Text-like black marks, different for each seed.
Bitmap TextLikeBitmap(std::uint32_t width, std::uint32_t height, unsigned seed);

// Writes `bitmap` as a one-page TIFF with `compression` (COMPRESSION_*); a dpi of 0 writes no
// resolution.
void WriteTiff(const std::filesystem::path& path, const Bitmap& bitmap, int compression);
// Writes `bitmap` as the device's page file: the simulator's page maker with `coding` (its
// resolution, or 200 dpi where it has none).
void WriteDevicePage(const std::filesystem::path& path, const Bitmap& bitmap, devicesim::PageCoding coding);
// Every page of a TIFF file, decoded by libtiff (padding bits cleared).
std::vector<Bitmap> ReadTiffPages(const std::filesystem::path& path);

// A colour JPEG of `width` x `height`; a dpi of 0 writes no density.
std::string MakeJpeg(std::uint32_t width, std::uint32_t height, unsigned dpi, unsigned seed);

// The page file name the encoders look for.
std::string PageName(std::uint32_t fileId, int page, const char* extension);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace pagecodec_testing
