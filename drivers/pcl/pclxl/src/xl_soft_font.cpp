// The soft font cache's slots: their arrays, lookup, names and reuse.
#include "kodoxl/xl_soft_font.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pclcommon/format.h"

namespace kodoxl {
namespace {

// Manages a fixed set of slots, each describing one font downloaded to the printer and owning two
// arrays for its glyphs. TakeXlSoftFontSlot hands slots out in turn and, once all are in use,
// removes the old font from the printer before reusing its slot. Fonts are removed by name, and
// the name is rebuilt from the slot, so uniq, faceName and flags must stay unchanged while the
// font is loaded.
constexpr BYTE kFontName = 0xA8, kRemoveFont = 0x55;
constexpr uint32_t kSimulatedBold = 0x2000, kSimulatedItalic = 0x4000;

}  // namespace

// Frees the arrays, so the slot must have been zeroed or filled properly before; random pointers
// would be deleted.
void ClearXlSoftFontSlot(XlSoftFontSlot& slot) {
  delete[] slot.glyphHandles;
  delete[] slot.downloaded;
  std::memset(&slot, 0, sizeof slot);
}

// The old arrays go first, so `handles` must not point into this same slot. Without handles, or
// when memory runs out, the whole slot is cleared, not just its glyphs.
bool SetXlSoftFontGlyphs(XlSoftFontSlot& slot, const uint32_t* handles, std::size_t count) {
  delete[] slot.glyphHandles;
  delete[] slot.downloaded;
  slot.glyphHandles = nullptr;
  slot.downloaded = nullptr;
  slot.glyphCount = 0;
  if (handles == nullptr || count == 0) {
    ClearXlSoftFontSlot(slot);
    return false;
  }
  const auto kept = uint32_t(std::min<std::size_t>(count, kXlMaxSoftFontGlyphs));
  slot.glyphHandles = new (std::nothrow) uint32_t[kept];
  slot.downloaded = new (std::nothrow) BYTE[kept]();
  if (slot.glyphHandles == nullptr || slot.downloaded == nullptr) {
    ClearXlSoftFontSlot(slot);
    return false;
  }
  std::copy(handles, handles + kept, slot.glyphHandles);
  slot.glyphCount = kept;
  return true;
}

bool CopyXlSoftFontSlot(const XlSoftFontSlot& from, XlSoftFontSlot& to) {
  ClearXlSoftFontSlot(to);
  XlSoftFontSlot copy = from;
  // The copy still shares the source's arrays; without these nulls SetXlSoftFontGlyphs would free
  // them.
  copy.glyphHandles = nullptr;
  copy.downloaded = nullptr;
  copy.glyphCount = 0;
  if (from.glyphCount > 0) {
    if (!SetXlSoftFontGlyphs(copy, from.glyphHandles, from.glyphCount)) return false;
    std::copy(from.downloaded, from.downloaded + from.glyphCount, copy.downloaded);
  }
  // The new arrays now belong to `to`. On failure above it stays cleared.
  to = copy;
  return true;
}

bool XlGlyphDownloaded(const XlSoftFontSlot& slot, uint32_t handle) {
  // One bit per handle: handle 19 is bit 3 of byte 2. Handles beyond the array count as not
  // downloaded.
  return handle / 8 < slot.glyphCount && (slot.downloaded[handle / 8] & (1u << (handle % 8))) != 0;
}

void MarkXlGlyphDownloaded(XlSoftFontSlot& slot, uint32_t handle) {
  if (handle / 8 < slot.glyphCount) slot.downloaded[handle / 8] |= BYTE(1u << (handle % 8));
}

int FindXlSoftFont(const XlSoftFontSlot* slots, int32_t used, uint32_t uniq, uint64_t ttUniq, uint32_t flags,
                   bool bitmap) {
  const uint32_t simulations = flags & kXlSimulationFlags;
  for (int32_t i = 0; i < std::min(used, kXlSoftFontSlots); ++i) {
    const XlSoftFontSlot& slot = slots[i];
    if (((slot.flags & kXlBitmapFontFlag) != 0) != bitmap) continue;
    const bool sameSimulations = (slot.flags & kXlSimulationFlags) == simulations;
    // A bitmap font must agree in all three values. For an outline font uniq alone is enough, or
    // else ttUniq with the same simulations.
    const bool found = bitmap ? slot.uniq == uniq && slot.ttUniq == ttUniq && sameSimulations
                              : slot.uniq == uniq || (slot.ttUniq == ttUniq && sameSimulations);
    if (found) return int(i);
  }
  return -1;
}

std::size_t BuildXlDownloadName(XlSoftFontSlot& slot, bool outline) {
  const bool bold = (slot.flags & kSimulatedBold) != 0, italic = (slot.flags & kSimulatedItalic) != 0;
  const char* tmpl = bold && italic ? "%s:%x:%s:bi" : italic ? "%s:%x:%s:i" : bold ? "%s:%x:%s:b" : "%s:%x:%s:n";
  char face[sizeof slot.faceName];
  std::memcpy(face, slot.faceName, sizeof face);
  face[sizeof face - 1] = '\0';
  const int length = pcl::FormatPcl(slot.downloadName, tmpl, {outline ? "OT" : "BM", slot.uniq, face});
  return length < 0 ? 0 : std::size_t(length);
}

void WriteXlRemoveFont(XlStream* stream, XlSoftFontSlot& slot) {
  const std::size_t length = BuildXlDownloadName(slot, (slot.flags & kXlBitmapFontFlag) == 0);
  XlWriteUByteArray(stream, reinterpret_cast<const BYTE*>(slot.downloadName), uint16_t(length));
  XlWriteAttribute(stream, kFontName);
  XlWriteOperator(stream, kRemoveFont);
}

int TakeXlSoftFontSlot(XlStream* stream, XlSoftFontSlot* slots, int32_t& used, int32_t& nextFontSlot) {
  // The second modulo keeps a negative counter in range: -1 gives the last slot.
  const int index = int(((nextFontSlot % kXlSoftFontSlots) + kXlSoftFontSlots) % kXlSoftFontSlots);
  // Must come before the slot is cleared, as the name is built from its fields.
  if (used >= kXlSoftFontSlots) WriteXlRemoveFont(stream, slots[index]);
  used = std::min(used + 1, kXlSoftFontSlots);
  ClearXlSoftFontSlot(slots[index]);
  ++nextFontSlot;
  return index;
}

void ReleaseXlFonts(XlStream* stream, XlSoftFontSlot* slots, int32_t capacity, int32_t& used, int32_t& nextFontSlot) {
  // Removes the fonts from the printer while the slots still hold their names.
  for (int32_t i = 0; i < std::min(used, capacity); ++i) WriteXlRemoveFont(stream, slots[i]);
  for (int32_t i = 0; i < capacity; ++i) ClearXlSoftFontSlot(slots[i]);
  used = 0;
  nextFontSlot = 0;
}

}  // namespace kodoxl
