#pragma once

// A PDEV of the drawing entries' tests, with a device of its own and the page surface.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driverrecord/stored_records.h"
#include "entries.h"
#include "pdev.h"
#include "pdev_halftone.h"
#include "platformgdi_testing/kit.h"

namespace qx71xpgd {

// A PDEV of its own device whose surface is a white one-bit engine bitmap, as the page surface
// is once the driver has given it the page bitmap.
class DrawingPage {
 public:
  DrawingPage(LONG width, LONG height, LONG dpi) : page_(width, height, BMF_1BPP) {
    pdev_ = static_cast<Pdev*>(std::calloc(1, sizeof(Pdev)));
    std::memcpy(pdev_->Signature, "Slot", 4);
    std::memcpy(pdev_->TailSignature2, "SDEV", 4);
    pdev_->Size = kPdevSize;
    pdev_->Resolved.Dither = driverrecord::BuiltInDitherDefinition();
    SURFOBJ* so = page_.so();
    PageRecord& record = pdev_->Page;
    record.BitmapWidth = pdev_->SurfaceWidth = width;
    record.BitmapHeight = pdev_->SurfaceHeight = height;
    record.RowBytes = pdev_->Stride = so->lDelta;
    record.Resolution = dpi;
    record.PagesPerSheet = 1;
    pdev_->BitmapBytes = std::size_t(so->lDelta) * std::size_t(height);
    pdev_->StrokeBitmap = static_cast<BYTE*>(std::calloc(1, pdev_->BitmapBytes));
    static DRVFN functions[] = {
        {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&RealizeBrush))},
        {INDEX_DrvBitBlt, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&BitBlt))},
    };
    hdev_ = platform::gdi::CreateDevice(reinterpret_cast<DHPDEV>(pdev_), {0x20000, 2, functions});
    pdev_->Engine = hdev_;
    EngAssociateSurface(page_.handle(), hdev_, 0);
    so->dhsurf = reinterpret_cast<DHSURF>(pdev_);
    page_.Fill(1);
  }
  ~DrawingPage() {
    ReleasePdevHalftone(*pdev_);
    std::free(pdev_->StrokeBitmap);
    platform::gdi::DeleteDevice(hdev_);
    std::free(pdev_);
  }
  DrawingPage(const DrawingPage&) = delete;
  DrawingPage& operator=(const DrawingPage&) = delete;

  Pdev& pdev() { return *pdev_; }
  SURFOBJ* so() { return page_.so(); }
  platformgdi_testing::TestBitmap& bitmap() { return page_; }
  bool White(LONG x, LONG y) const { return page_.Pixel(x, y) == 1; }
  std::vector<BYTE> Bits() const {
    const auto* bits = static_cast<const BYTE*>(page_.so()->pvBits);
    return {bits, bits + page_.so()->cjBits};
  }

 private:
  platformgdi_testing::TestBitmap page_;
  Pdev* pdev_ = nullptr;
  HDEV hdev_ = nullptr;
};

}  // namespace qx71xpgd
