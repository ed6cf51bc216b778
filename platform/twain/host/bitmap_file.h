#pragma once

// The host's image files: BMP files (bottom-up rows, the palette of the image) made from what a
// transfer handed over.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/twain.h"

namespace twainhost {

// A packed DIB (info header, palette, rows) as a BMP file: the file header in front.
std::string BmpFromDib(const std::string& dib);

// Memory transfer strips (rows top first; 24-bit pixels red, green, blue) as a BMP file with the
// palette the source gave.
std::string BmpFromStrips(const TW_IMAGEINFO& info, const std::string& rows, std::uint32_t bytesPerRow,
                          const TW_PALETTE8& palette);

bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace twainhost
