#pragma once

// The page encoders the scan-to-PDF program loads by name: tavpdfcodec.so (`PDF_Encode`) and
// tavtiffcodec.so (`MultiTiffEncode`). Both sides include this header, so the argument lists are
// fixed in one place.
//
// The pages of one scan box document lie in `pageFolder` as "%08X_%d.tif" (black-and-white: a
// 1-bit TIFF in T.4, T.6 or JBIG coding) or "%08X_%d.jpg" (colour: a JPEG file), named by the
// document's file id and the page number. Both encoders write exactly one file at `outputPath`:
// the new file goes to a temporary sibling and is renamed over the path once complete, so a
// failure leaves whatever file was there before. Paths are UTF-16, without a length limit.
//
// A page is refused (the call fails, nothing is written) when its file is missing, truncated or
// not of its kind, when it has no resolution (neither in `PageImageInfo` nor in the file) or when
// it is larger than A3 at 600 dpi (7016 x 9921 pixels, either way up). Memory stays bounded by
// one page whatever the file claims. On failure the thread's last error says why:
// ERROR_FILE_NOT_FOUND (a page file), ERROR_INVALID_DATA (a page refused),
// ERROR_INVALID_PARAMETER (the arguments), ERROR_WRITE_FAULT (the output), ERROR_OUTOFMEMORY.
#include <cstddef>

#include "platform/export.h"
#include "platform/types.h"

// What the device reports of one page: its size in pixels and its resolution in dots per inch.
// A resolution of 0 means "not reported": the page file's own resolution is taken instead.
struct PageImageInfo {
  DWORD XPIXEL;
  DWORD YPIXEL;
  DWORD XRESOLUTION;
  DWORD YRESOLUTION;
};
static_assert(sizeof(PageImageInfo) == 16);
static_assert(offsetof(PageImageInfo, YRESOLUTION) == 12);

// The largest page taken: A3 at 600 dpi.
inline constexpr DWORD PAGECODEC_MAX_SHORT_SIDE = 7016;
inline constexpr DWORD PAGECODEC_MAX_LONG_SIDE = 9921;

// PDF_Encode's failure result; success answers the number of pages written.
inline constexpr int PAGECODEC_PDF_FAILED = -1;

// Pages `firstPage` to `lastPage` (1-based, inclusive) of document `fileId` as one PDF file, a
// page each, its size the page's pixels at its resolution. `pages` is indexed by page number
// (entry 0 holds no page) and may be null. `mono` 1 takes the TIFF pages and embeds each as a
// 1-bit CCITT G4 image; `mono` 0 takes the JPEG pages and embeds each file's bytes unchanged.
SUITE_EXPORT int PDF_Encode(const WCHAR* outputPath, const PageImageInfo* pages, DWORD fileId, int firstPage,
                            int lastPage, int mono, const WCHAR* pageFolder);

// The black-and-white pages `firstPage` to `lastPage` of document `fileId` as one multi-page TIFF
// file (T.6 coding, each page's own resolution). Answers the number of pages written, 0 on
// failure.
SUITE_EXPORT int MultiTiffEncode(const WCHAR* outputPath, DWORD fileId, int firstPage, int lastPage,
                                 const WCHAR* pageFolder);

using PFN_PDF_Encode = decltype(&PDF_Encode);
using PFN_MultiTiffEncode = decltype(&MultiTiffEncode);
