#pragma once

// Colour scan box pages: JPEG files decoded with libjpeg into 8-bit grey or 24-bit blue, green,
// red rows, top row first, at full size or one eighth (the preview). The resolution is the JFIF
// density (its unit is not looked at). A page whose data ends early or is corrupt decodes as
// libjpeg makes it out (grey where data is missing) and is marked damaged.
#include <filesystem>
#include <string_view>

#include "twain_datasource/page_bitmap.h"

namespace tavds {

enum class JpegScale { Full, Eighth };

// Throws std::runtime_error with a reason when the data is no JPEG page of ours: malformed, a
// zero density, or decoded larger than kMaxPageWidth x kMaxPageHeight.
PageBitmap DecodeJpegPage(std::string_view data, JpegScale scale, bool grey);

// The same from a file; throws std::system_error when the file cannot be read.
PageBitmap DecodeJpegFile(const std::filesystem::path& path, JpegScale scale, bool grey);

}  // namespace tavds
