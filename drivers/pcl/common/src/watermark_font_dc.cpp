// The watermark's font context, made on the calling thread or, when it cannot, by a worker.
#include "pclcommon/watermark_font_dc.h"

#include <atomic>
#include <thread>

namespace pcl {
namespace {

std::atomic<WatermarkDcMaker> callingThreadMaker{nullptr};

}  // namespace

DWORD CreateWatermarkFontThread(WatermarkFontBlock* block) {
  block->dc = CreateCompatibleDC(nullptr);
  block->font = CreateFontIndirectW(&block->logFont);
  if (block->dc != nullptr && block->font != nullptr) block->previous = SelectObject(block->dc, block->font);
  return 0;
}

std::vector<BYTE> WatermarkFontImage(HDC dc) {
  const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return {};
  std::vector<BYTE> bytes(size);
  if (GetFontData(dc, 0, 0, bytes.data(), size) != size) return {};
  return bytes;
}

void SetCallingThreadDcMaker(WatermarkDcMaker maker) { callingThreadMaker = maker; }

WatermarkFontDc::WatermarkFontDc(const LOGFONTW& logFont) {
  block_.logFont = logFont;
  const WatermarkDcMaker maker = callingThreadMaker.load();
  block_.dc = maker != nullptr ? maker(nullptr) : CreateCompatibleDC(nullptr);
  if (block_.dc != nullptr) {
    block_.font = CreateFontIndirectW(&block_.logFont);
    if (block_.font != nullptr) block_.previous = SelectObject(block_.dc, block_.font);
    return;
  }
  // The caller waits for the worker without a time limit; a thread that cannot start leaves the
  // handles empty and the watermark undrawn.
  try {
    std::thread worker(CreateWatermarkFontThread, &block_);
    worker.join();
    byWorker_ = true;
  } catch (const std::system_error&) {
    block_ = WatermarkFontBlock{};
  }
}

WatermarkFontDc::~WatermarkFontDc() {
  if (block_.dc != nullptr && block_.previous != nullptr) SelectObject(block_.dc, block_.previous);
  if (block_.font != nullptr) DeleteObject(block_.font);
  if (block_.dc != nullptr) DeleteDC(block_.dc);
}

}  // namespace pcl
