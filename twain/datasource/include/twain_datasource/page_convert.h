#pragma once

// A scan box page file turned into the page's bitmap file (PageBitmapFile of the page file),
// which becomes the current image. A preview keeps the page as decoded (black-and-white pages at
// 1 bit, colour pages at one eighth in 24 bits); a transfer converts it to the targets. Every
// failure is reported through ReportPendingError: 323 no memory, 330 a temporary file could not
// be written, 333 it could not be made, 334 the bitmap file could not be written, 335 the page
// file could not be opened, 336 the temporary file could not be read, 337 the TIFF page could not
// be decoded, 30006 the JPEG page could not be decoded. A page that cannot be decoded has its
// page file removed, so that the next attempt downloads it again. A damaged page (its data ended
// early or did not all decode) is converted as it came, marked damaged and reported with "Unable to
// download the file.", while the transfer goes on.
#include <filesystem>

#include "twain_datasource/page_resample.h"

namespace tavds {

// The page as decoded, before any conversion.
struct PageImageInfo {
  int width = 0;
  int height = 0;
  int xResolution = 0;
  int yResolution = 0;
  bool damaged = false;
};

// `transfer` null: a preview. `page` is the page's number inside the file (1).
bool ConvertTiffPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info);
bool ConvertJpegPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info);

}  // namespace tavds
