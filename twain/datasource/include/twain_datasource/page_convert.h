#pragma once

// A scan box page file turned into the page's bitmap file (PageBitmapFile of the page file),
// which becomes the current image, or into a page held in memory as the current image (what a
// transfer hands over, without the file). A preview keeps the page as decoded (black-and-white pages at
// 1 bit, colour pages at one eighth in 24 bits); a transfer converts it to the targets. Every
// failure is reported through ReportPendingError: 323 no memory, 334 the bitmap file could not be
// written (or the page could not be converted), 335 the page file could not be opened, 337 the
// TIFF page could not be decoded, 30006 the JPEG page could not be decoded. A page that cannot be decoded has its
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

// Where the converted page goes: its bitmap file, or the current image held in memory.
enum class PageOutput { BitmapFile, Memory };

// `transfer` null: a preview. `page` is the page's number inside the file (1).
bool ConvertTiffPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info, PageOutput output = PageOutput::BitmapFile);
bool ConvertJpegPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info, PageOutput output = PageOutput::BitmapFile);

}  // namespace tavds
