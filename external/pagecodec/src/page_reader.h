#pragma once

// The page files of a scan box document: finding, reading and checking them. Everything here
// throws PageError with the last error the export reports; nothing allocates more than one page
// needs, whatever the file claims.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pagecodec/pagecodec.h"

namespace pagecodec {

struct PageError : std::runtime_error {
  PageError(DWORD lastError, const std::string& what) : std::runtime_error(what), lastError(lastError) {}
  DWORD lastError;
};

// Dots per inch, 0 when unknown.
struct Resolution {
  double x = 0;
  double y = 0;
};

// A black-and-white page: rows of (width + 7) / 8 bytes, most significant bit leftmost, 1 = black.
struct MonoPage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Resolution resolution;
  std::vector<std::uint8_t> rows;
  // The file's T.6 data as it is, when asked for and the page is one uncoded-option T.6 strip in
  // the usual bit order: a PDF can carry it unchanged. `blackIs1` when 1 bits are black in it.
  // Kept when a check passes it, `rows` left empty; a page too wide for the check is decoded too,
  // and one the check refuses is decoded in its place.
  std::string t6;
  bool blackIs1 = false;
  std::size_t RowBytes() const { return (width + 7) / 8; }
};

// A colour page: the JPEG file's bytes as they are, with what its header says.
struct JpegPage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;  // 1 grey, 3 colour
  Resolution resolution;
  std::string bytes;
};

// The largest page file read, colour or not.
inline constexpr std::size_t kMaxPageFileBytes = 64u << 20;

// "<folder>/%08X_<page>.<extension>" read whole (ERROR_FILE_NOT_FOUND when missing or not a file).
std::string LoadPageFile(const std::u16string& folder, DWORD fileId, int page, const char* extension);

// Decodes a 1-bit TIFF (its first page). ERROR_INVALID_DATA for anything else or damaged. With
// `keepT6`, a T.6 page that can go out as it is keeps its coded strip, checked in place of its rows.
MonoPage ReadMonoPage(std::string bytes, bool keepT6 = false);
// Checks a JPEG file's header and its end. ERROR_INVALID_DATA for anything else or truncated.
JpegPage ReadJpegPage(std::string bytes);
// Decodes every row of a JPEG page (and drops them): ERROR_INVALID_DATA when its data ends early or
// is corrupt, which libjpeg would otherwise decode into grey rows.
void CheckJpegData(const JpegPage& page);

// Refuses a page of no pixels or above A3 at 600 dpi (ERROR_INVALID_DATA).
void CheckPageSize(std::uint32_t width, std::uint32_t height);
// The device's resolution where it reported one, else the file's; none at all is refused.
Resolution PageResolution(const PageImageInfo* pages, int page, Resolution fromFile);

}  // namespace pagecodec
