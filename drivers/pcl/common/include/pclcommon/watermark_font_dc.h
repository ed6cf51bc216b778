#pragma once

// The watermark's font in a memory device context compatible with the screen, as both PCL drivers
// read it for the TrueType download. When the calling thread cannot make the context, a short
// worker thread makes the context and the font and selects the font; the caller waits for it and
// then works on alone.
#include <vector>

#include "platformgdi/dc_objects.h"
#include "platformgdi/memory_dc.h"

namespace pcl {

// The worker's block: what it made, then the logical font it made the font from.
struct WatermarkFontBlock {
  HDC dc;
  HFONT font;
  HGDIOBJ previous;  // the object the font replaced; set only when both the context and the font exist
  LOGFONTW logFont;
};

// The worker's routine: the context (CreateCompatibleDC with none), the font of the block's
// logical font, the font selected. Returns 0.
DWORD CreateWatermarkFontThread(WatermarkFontBlock* block);

// The context with the font selected; the font is selected out again and both are deleted at the
// end. Ready() only when the context, the font and the replaced object all exist.
class WatermarkFontDc {
 public:
  explicit WatermarkFontDc(const LOGFONTW& logFont);
  ~WatermarkFontDc();
  WatermarkFontDc(const WatermarkFontDc&) = delete;
  WatermarkFontDc& operator=(const WatermarkFontDc&) = delete;

  bool Ready() const { return block_.dc != nullptr && block_.font != nullptr && block_.previous != nullptr; }
  HDC Dc() const { return block_.dc; }
  // Whether the worker thread made the context.
  bool MadeByWorker() const { return byWorker_; }

 private:
  WatermarkFontBlock block_{};
  bool byWorker_ = false;
};

// The whole font selected into a context (GetFontData of table 0); empty when it cannot be read.
std::vector<BYTE> WatermarkFontImage(HDC dc);

// How the calling thread makes its context: CreateCompatibleDC unless a test puts a maker that
// refuses in its place (null restores it). The worker always uses CreateCompatibleDC.
using WatermarkDcMaker = HDC (*)(HDC);
void SetCallingThreadDcMaker(WatermarkDcMaker maker);

}  // namespace pcl
