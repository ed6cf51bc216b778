#pragma once

// Small page files made in the test with libtiff and libjpeg, the independent readers that judge
// the encoders' output (libtiff, and the poppler and qpdf programs), and the encoders' page names.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
// Every page of a TIFF file, decoded by libtiff (padding bits cleared).
std::vector<Bitmap> ReadTiffPages(const std::filesystem::path& path);

// A colour JPEG of `width` x `height`; a dpi of 0 writes no density.
std::string MakeJpeg(std::uint32_t width, std::uint32_t height, unsigned dpi, unsigned seed);

// The page file name the encoders look for.
std::string PageName(std::uint32_t fileId, int page, const char* extension);

// Runs a program (found on PATH) with `args`; answers its exit status, its standard output in
// `output`.
int RunTool(const std::vector<std::string>& args, std::string* output = nullptr);
// A PBM (P4) file as a bitmap.
Bitmap ReadPbm(const std::string& bytes);
// pdfinfo's page sizes in points, width and height of each page.
std::vector<std::pair<double, double>> PdfPageSizes(const std::filesystem::path& pdf);
// The images pdfimages extracts (-j: JPEG as they are, 1-bit as PBM), in order, as file bytes.
std::vector<std::string> PdfImages(const std::filesystem::path& pdf, std::vector<std::string>* extensions);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace pagecodec_testing
