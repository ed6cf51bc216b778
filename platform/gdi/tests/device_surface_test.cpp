// A device surface without bits, seen through a recording test driver: engine drawing reads the
// rectangle back with DrvCopyBits, draws, and writes it back with DrvCopyBits, never DrvBitBlt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platformgdi_testing/kit.h"

using namespace platformgdi_testing;

namespace {

// The driver keeps its page in an engine bitmap of its own and records its calls.
struct RecordingDriver {
  std::unique_ptr<TestBitmap> page;
  std::vector<std::string> calls;
  SURFOBJ* device = nullptr;
};
RecordingDriver* driver = nullptr;

BOOL DrvCopyBits(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ*, XLATEOBJ*, RECTL* rect, POINTL* from) {
  const bool reading = source == driver->device;
  driver->calls.push_back((reading ? "read " : "write ") + std::to_string(rect->left) + "," +
                          std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
                          std::to_string(rect->bottom) + " from " + std::to_string(from->x) + "," +
                          std::to_string(from->y));
  return EngCopyBits(reading ? dest : driver->page->so(), reading ? driver->page->so() : source, nullptr, nullptr, rect,
                     from);
}

BOOL DrvBitBlt() {
  driver->calls.push_back("DrvBitBlt");
  return FALSE;
}

TEST(DeviceSurfaceTest, EngineDrawingReadsBackAndWritesBackThroughDrvCopyBits) {
  RecordingDriver recording;
  driver = &recording;
  recording.page = std::make_unique<TestBitmap>(20, 10, BMF_8BPP);
  recording.page->Fill(0x40);
  DRVFN entries[] = {{INDEX_DrvCopyBits, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvCopyBits))},
                     {INDEX_DrvBitBlt, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvBitBlt))}};
  DRVENABLEDATA table{DDI_DRIVER_VERSION_NT5, 2, entries};
  HDEV hdev = platform::gdi::CreateDevice(reinterpret_cast<DHPDEV>(&recording), table);
  HSURF hsurf = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&recording), {20, 10}, BMF_8BPP);
  ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT | HOOK_COPYBITS));
  SURFOBJ* so = EngLockSurface(hsurf);
  recording.device = so;
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(&recording));

  // XOR a rectangle with a brush: the old pixels must come from the driver.
  BrushPtr brush = SolidBrush(0x0F);
  RECTL rect{3, 2, 7, 5};
  ASSERT_TRUE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, brush.get(), nullptr, 0x5A5A));
  const std::vector<std::string> want = {"read 0,0,4,3 from 3,2", "write 3,2,7,5 from 0,0"};
  EXPECT_EQ(recording.calls, want);
  for (LONG y = 0; y < 10; ++y)
    for (LONG x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
      EXPECT_EQ(recording.page->Pixel(x, y), inside ? 0x4Fu : 0x40u) << x << "," << y;
    }

  // A driver that gives the surface bits of its own (as the raster driver does) is drawn on directly.
  recording.calls.clear();
  so->pvBits = so->pvScan0 = recording.page->so()->pvScan0;
  so->lDelta = recording.page->so()->lDelta;
  so->iType = STYPE_BITMAP;
  RECTL pixel{0, 0, 1, 1};
  ASSERT_TRUE(EngEraseSurface(so, &pixel, 0x99));
  EXPECT_TRUE(recording.calls.empty());
  EXPECT_EQ(recording.page->Pixel(0, 0), 0x99u);

  EXPECT_FALSE(EngCheckAbort(so));
  platform::gdi::SetDeviceAborted(hdev, true);
  EXPECT_TRUE(EngCheckAbort(so));
  EngDeleteSurface(hsurf);
  platform::gdi::DeleteDevice(hdev);
  driver = nullptr;
}

}  // namespace
