#pragma once

// A recorded page as bytes for a spool job, and back. The application's DC writes each page's
// display list into the job; the despooler reads it and plays it on its own PDEV. Layout, little
// endian: "JRNL", version, operation count, then each operation as a 32-bit length and that many
// bytes (kind, bounds, clip, brush, pen, world transform, mix, then what the kind carries). Images
// keep their depth: 24-bit pixels, or a one-bit image's two colours and its bits. Every count is
// bounded by the bytes left and a fixed limit; a damaged page throws JournalError.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "host/display_list.h"

namespace platform::gdi {

inline constexpr std::uint32_t kJournalMagic = 0x4C4E524A;  // "JRNL"
inline constexpr std::uint32_t kJournalVersion = 4;
inline constexpr std::uint32_t kJournalMaxOperations = 1u << 20;
inline constexpr std::uint32_t kJournalMaxItems = 1u << 20;  // clip rectangles, points, characters
inline constexpr LONG kJournalMaxImageSide = 1 << 15;        // pixels
// The largest image kept in runs, by its rows as stored (24-bit: an A3 page at 600 dpi is 209 MB;
// one-bit images of the largest sides take an eighth of that): runs decode to more than the job
// holds, so a damaged job may claim no more. Larger 24-bit images go in as rows.
inline constexpr std::size_t kJournalMaxRunImageBytes = std::size_t(256) << 20;

class PLATFORMGDI_API JournalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Realizes a font in device pixels for the PDEV the page is played on.
using RealizeJournalFont = std::function<std::shared_ptr<FONTOBJ>(const LOGFONTW&)>;

PLATFORMGDI_API std::vector<BYTE> WriteJournalPage(const DisplayList& page);
PLATFORMGDI_API DisplayList ReadJournalPage(std::span<const BYTE> bytes, const RealizeJournalFont& realize);

// A page of a journal job: the size it was recorded for, the DEVMODE the application's DC had for
// it and its bytes (both inside the job's bytes).
struct JournalFrame {
  SIZEL recorded{};
  std::span<const BYTE> devmode;
  std::span<const BYTE> page;
};
inline constexpr LONG kJournalMaxPageSide = 1 << 20;             // pixels
inline constexpr std::uint32_t kJournalMaxDevmode = 2 * 0xFFFF;  // dmSize and dmDriverExtra

// A page's frame in a journal job (the size it was recorded for, the DEVMODE, the length and bytes
// WriteJournalPage gives the page), appended to `out` with no copy of the page between (a DC keeps
// `out` from page to page).
PLATFORMGDI_API void AppendJournalFrame(std::vector<BYTE>& out, SIZEL recorded, std::span<const BYTE> devmode,
                                        const DisplayList& page);

// Splits a job written by a journal DC into its pages: each a frame of HORZRES, VERTRES, the
// DEVMODE's length and bytes (none: the driver's own settings; else at least a DEVMODEW, holding its
// dmSize and dmDriverExtra), the page's length and bytes (32-bit little endian). A cut or impossible
// frame throws JournalError.
PLATFORMGDI_API std::vector<JournalFrame> SplitJournalJob(std::span<const BYTE> job);

// Fits a page recorded at `record` pixels to a device of `render` pixels (HORZRES, VERTRES): every
// coordinate, pen and font scaled by render/record on its axis; what an operation may touch rounded
// outward and widened by a pixel. Curves keep the segments they were flattened into when recorded.
// Text is realized again through `realize` at its scaled size.
PLATFORMGDI_API void ScaleJournalPage(DisplayList& page, SIZEL record, SIZEL render, const RealizeJournalFont& realize);

}  // namespace platform::gdi
