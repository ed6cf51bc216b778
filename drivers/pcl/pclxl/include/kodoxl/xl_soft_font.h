#pragma once

// kodoxl's soft font cache: five slots, each a PCL XL font the driver downloaded, found again by
// the font object's uniqueness values, reused round robin, and removed from the printer by name.
// A slot owns its arrays: reusing or clearing it releases them, so a job of any number of fonts
// holds at most five fonts' arrays.
#include <cstddef>
#include <cstdint>

#include "kodoxl/xl_stream.h"
#include "pclcommon/pdev.h"

namespace kodoxl {

inline constexpr int32_t kXlSoftFontSlots = 5;
inline constexpr uint32_t kXlBitmapFontFlag = 0x1;
inline constexpr uint32_t kXlSimulationFlags = 0x2000 | 0x4000;  // simulated bold, simulated italic
inline constexpr uint32_t kXlMaxSoftFontGlyphs = 65535;

using pcl::XlSoftFontSlot;

// Releases the slot's arrays and clears it.
void ClearXlSoftFontSlot(XlSoftFontSlot& slot);
// Gives the slot arrays for the font's glyph handles (at most 65535 are kept), the bit set clear;
// the arrays it held are released first. False when there are no handles or memory runs out (the
// slot is left cleared).
bool SetXlSoftFontGlyphs(XlSoftFontSlot& slot, const uint32_t* handles, std::size_t count);
// A copy of `from` with arrays of its own, for a device context that takes the cache over; false
// when memory runs out (`to` is left cleared).
bool CopyXlSoftFontSlot(const XlSoftFontSlot& from, XlSoftFontSlot& to);

bool XlGlyphDownloaded(const XlSoftFontSlot& slot, uint32_t handle);
void MarkXlGlyphDownloaded(XlSoftFontSlot& slot, uint32_t handle);

// The used slot holding the font: an outline slot by its uniq, or by its ttUniq with the same
// simulation bits; a bitmap slot by both with the same simulation bits. -1 when none.
int FindXlSoftFont(const XlSoftFontSlot* slots, int32_t used, uint32_t uniq, uint64_t ttUniq, uint32_t flags,
                   bool bitmap);

// The PCL XL name of a slot's font, rebuilt into its downloadName: "OT" (outline) or "BM", the
// uniq in upper-case hexadecimal and the face name, joined by colons, with the simulation suffix
// "bi", "i", "b" or "n". Answers the name's length.
std::size_t BuildXlDownloadName(XlSoftFontSlot& slot, bool outline);

// FontName with the slot's rebuilt name, then RemoveFont.
void WriteXlRemoveFont(XlStream* stream, XlSoftFontSlot& slot);

// The slot a new font takes: slot nextFontSlot mod 5, whose font is removed first when all five
// are used; the slot is cleared, `used` grows up to 5 and nextFontSlot advances.
int TakeXlSoftFontSlot(XlStream* stream, XlSoftFontSlot* slots, int32_t& used, int32_t& nextFontSlot);

// Removes every used font from the printer and clears all `capacity` slots (the end of a job, or
// of every page of a job replayed in another order).
void ReleaseXlFonts(XlStream* stream, XlSoftFontSlot* slots, int32_t capacity, int32_t& used, int32_t& nextFontSlot);

}  // namespace kodoxl
