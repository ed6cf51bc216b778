// The soft font cache of a kodo5e context.
#include "kodo5e/soft_font_slots.h"

#include <algorithm>
#include <cstring>

namespace kodo5e {

namespace {

constexpr std::size_t kCodes = pcl::kSoftFontCodes;
constexpr uint16_t kFirstWideCode = 0x8000;
constexpr uint16_t kFirstBitmapCode = 33;
constexpr uint16_t kLastBitmapCode = 254;

}  // namespace

// A bitmap font matches only when uniq, ttUniq and the simulation flags all agree. Any other font
// matches on uniq alone, or on ttUniq with equal simulation flags. Slots without glyphHandles are
// passed over, and -1 means no match.
int FindSoftFont(const pcl::SoftFontSlot* slots, int32_t used, uint32_t uniq, uint64_t ttUniq, uint32_t flags) {
  const bool bitmap = (flags & kBitmapSoftFont) != 0;
  for (int32_t i = 0; i < used && i < pcl::kSoftFontSlots; ++i) {
    const pcl::SoftFontSlot& slot = slots[i];
    if (slot.glyphHandles == nullptr || ((slot.flags & kBitmapSoftFont) != 0) != bitmap) continue;
    const bool simulationsAgree = (slot.flags & kSoftFontSimulations) == (flags & kSoftFontSimulations);
    if (bitmap ? slot.uniq == uniq && slot.ttUniq == ttUniq && simulationsAgree
               : slot.uniq == uniq || (slot.ttUniq == ttUniq && simulationsAgree))
      return i;
  }
  return -1;
}

void ClearSoftFontSlot(pcl::SoftFontSlot& slot) { slot = pcl::SoftFontSlot{}; }

// The arrays belong to pdev's allocation chain, so a partial failure frees nothing here and only
// resets the slot.
bool AllocateSoftFontSlot(pcl::PclPdev& pdev, pcl::SoftFontSlot& slot, uint32_t glyphCount) {
  slot.glyphHandles = static_cast<uint32_t*>(pcl::ChainAllocate(pdev.allocations, sizeof(uint32_t) * glyphCount));
  slot.downloaded = static_cast<BYTE*>(pcl::ChainAllocate(pdev.allocations, kCodes / 8));
  slot.codeOf = static_cast<int16_t*>(pcl::ChainAllocate(pdev.allocations, sizeof(int16_t) * kCodes));
  if (slot.glyphHandles == nullptr || slot.downloaded == nullptr || slot.codeOf == nullptr) {
    ClearSoftFontSlot(slot);
    return false;
  }
  slot.glyphCount = glyphCount;
  // A character with no assigned code reads as 32, the space.
  std::fill_n(slot.codeOf, kCodes, int16_t(32));
  slot.nextWideCode = kFirstWideCode;
  slot.nextBitmapCode = kFirstBitmapCode;
  return true;
}

bool IsCharDownloaded(const pcl::SoftFontSlot& slot, uint32_t code) {
  // Code 65, for example, is bit 1 of byte 8.
  return code < kCodes && (slot.downloaded[code / 8] & (1u << (code % 8))) != 0;
}

void MarkCharDownloaded(pcl::SoftFontSlot& slot, uint32_t code) {
  if (code < kCodes) slot.downloaded[code / 8] |= BYTE(1u << (code % 8));
}

// Low characters keep their own value and leave codeOf untouched. Others use up the slot's next
// code on every call, even for a character seen before: bitmap fonts run from 33 to 254 and start
// again at 33, other fonts count up from 0x8000.
uint16_t AssignCode(pcl::SoftFontSlot& slot, uint32_t c) {
  if (c >= kCodes) return 32;
  const bool bitmap = (slot.flags & kBitmapSoftFont) != 0;
  if (bitmap ? c < kFirstBitmapCode : c < 256) return uint16_t(c);
  uint16_t code;
  if (bitmap) {
    code = slot.nextBitmapCode;
    slot.nextBitmapCode = code >= kLastBitmapCode ? kFirstBitmapCode : uint16_t(code + 1);
  } else {
    code = slot.nextWideCode++;
  }
  // Codes from 0x8000 up are negative as int16_t; casting back to uint16_t restores them.
  slot.codeOf[c] = int16_t(code);
  return code;
}

}  // namespace kodo5e
