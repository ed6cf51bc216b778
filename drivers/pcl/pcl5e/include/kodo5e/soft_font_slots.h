#pragma once

// The context's cache of downloaded soft fonts: the lookup of a font's slot, the slot's arrays
// and the character codes a slot assigns.
#include <cstdint>

#include "pclcommon/pdev.h"

namespace kodo5e {

inline constexpr uint32_t kBitmapSoftFont = 0x1;
inline constexpr uint32_t kSoftFontSimulations = 0x2000 | 0x4000;

// The used slot that holds the font for a request (flags: kBitmapSoftFont and the simulations);
// -1 when none does.
int FindSoftFont(const pcl::SoftFontSlot* slots, int32_t used, uint32_t uniq, uint64_t ttUniq, uint32_t flags);

// Clears a slot (its arrays go with the context's allocation chain).
void ClearSoftFontSlot(pcl::SoftFontSlot& slot);
// Makes a slot's arrays for `glyphCount` handles; the codes start as a new font's.
bool AllocateSoftFontSlot(pcl::PclPdev& pdev, pcl::SoftFontSlot& slot, uint32_t glyphCount);

bool IsCharDownloaded(const pcl::SoftFontSlot& slot, uint32_t code);
void MarkCharDownloaded(pcl::SoftFontSlot& slot, uint32_t code);

// The code character c is sent under: c itself when the font can use it, else the next free one
// (remembered for c).
uint16_t AssignCode(pcl::SoftFontSlot& slot, uint32_t c);

}  // namespace kodo5e
