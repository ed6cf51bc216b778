/*
 * Prints a fixed benchmark page and sets up the spooler and queues that swallow it. For queues on
 * "NUL:", PrepareNullSpooler has to run first, since it links the driver modules and adds the
 * port; AddNullRasterQueue then makes a queue and hands back the DEVMODE that PrintPrintedPages
 * takes. A page is drawn in a fixed order: optional text, rectangles, optional paths, and the
 * photo last. All coordinates are device pixels of a 4992 x 7040 page, so changing a constant
 * changes the work that is measured.
 */
#include "raster_testing/printed_page.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "driverrecord/settings.h"
#include "driverrecord_testing/record_queue.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_ports.h"
#include "platform_testing/temporary_root.h"
#include "raster_testing/photo.h"

namespace raster_testing {

namespace {

using platform::gdi::LogBrush;
using platform::gdi::LogPen;

constexpr LONG kWidth = 4992, kHeight = 7040, kHalf = kHeight / 2;
constexpr LONG kPhotoWidth = 1248, kPhotoHeight = 880;
// The step is smaller than the em, so neighbouring lines overlap; that lets all 60 start in the
// upper half, the last at y = 200 + 59 * 56 = 3504, just under kHalf = 3520.
constexpr LONG kEm = 83, kLines = 60, kLineStep = 56;  // 10 points at 600 dpi
const std::u16string kLine = u"The quick brown fox jumps over the lazy dog, 0123456789 times, and again.";

// 20 columns of 10 stars, triangles and zigzags over the upper half, filled grey or hatched,
// stroked solid or dashed, or both.
void DrawPaths(platform::gdi::PrinterDc& dc) {
  // The last cell starts at x = 3525, y = 3090, so no shape reaches the rectangles from x = 3800
  // or the photo from y = 3400.
  for (int i = 0; i < 200; ++i) {
    const double x = 200 + (i % 20) * 175.0, y = 300 + (i / 20) * 310.0;
    std::vector<platform::gdi::PointD> points;
    switch (i % 3) {
      case 0:
        for (int k = 0; k < 5; ++k) {
          // Going on by two corners gives the order 0, 2, 4, 1, 3, whose edges cross into a
          // five-pointed star.
          const int j = k * 2 % 5;
          const double a = j * 1.2566370614359172 - 1.5707963267948966;
          points.push_back({x + 75 + 70 * std::cos(a), y + 120 + 70 * std::sin(a)});
        }
        break;
      case 1:
        points = {{x, y + 250}, {x + 150, y + 250}, {x + 75, y + 20}};
        break;
      default:
        for (int k = 0; k < 6; ++k) points.push_back({x + k * 30.0, y + (k % 2 ? 40 : 220)});
        break;
    }
    dc.SelectPen(LogPen{i % 4 == 1 ? platform::gdi::PS_DASH : platform::gdi::PS_SOLID, i % 5 == 0 ? 6.0 : 0.0,
                        i % 7 == 0 ? 0x0000FFu : 0u});
    // Solid fills fall on even i, so i % 8 is 0, 2, 4 or 6 and the greys are 0x40, 0x70, 0xA0 and
    // 0xD0 per channel, without a carry into the next one. Hatches fall on odd i and take styles
    // 1, 3 and 5.
    dc.SelectBrush(i % 2 == 0 ? LogBrush{LogBrush::Kind::kSolid, ULONG(0x404040 + (i % 8) * 0x181818)}
                              : LogBrush{LogBrush::Kind::kHatch, 0x000000, ULONG(i % 6)});
    // Mode 0 fills, 1 strokes, 2 and 3 do both.
    const int mode = i % 3 == 2 ? 1 : i % 4;  // a zigzag is stroked
    dc.Polygon(points, mode != 1, mode != 0);
  }
}

}  // namespace

std::shared_ptr<const platform::gdi::Image> PrintedPagePhoto() { return PhotoImage(kPhotoWidth, kPhotoHeight); }

void DrawPrintedPage(platform::gdi::PrinterDc& dc, const PrintedPage& page,
                     const std::shared_ptr<const platform::gdi::Image>& photo) {
  if (!page.textFace.empty()) {
    LOGFONTW lf{};
    lf.lfHeight = -kEm;
    lf.lfWeight = 400;
    // copy() adds no terminator; the zeroed structure supplies it, and a longer face name is cut
    // to leave room for it.
    page.textFace.copy(lf.lfFaceName, std::size(lf.lfFaceName) - 1);
    dc.SelectFont(lf);
    for (LONG i = 0; i < kLines; ++i)
      dc.TextOut(200, 200 + i * kLineStep, 0, nullptr, kLine.data(), UINT(kLine.size()), nullptr);
  }
  for (LONG i = 0; i < 4; ++i) {
    dc.FillRect({3800, 300 + i * 800, 4600, 700 + i * 800},
                {LogBrush::Kind::kSolid, ULONG(i % 2 ? 0x808080 : 0), HS_CROSS});
    dc.FillRect({3800, 700 + i * 800, 4600, 1100 + i * 800}, {LogBrush::Kind::kHatch, 0x000000, HS_DIAGCROSS});
  }
  if (page.paths) DrawPaths(dc);
  dc.StretchDIBits({0, kHalf - 120, kWidth - 240, kHeight - 240}, {0, 0, photo->width, photo->height}, photo, 0xCC);
}

void PrintPrintedPages(const std::u16string& queue, const DEVMODEW* devmode, const PrintedPage& page, int pages) {
  // Built on the first call and kept, so that later runs don't spend time on making the picture.
  static const std::shared_ptr<const platform::gdi::Image> photo = PrintedPagePhoto();
  platform::gdi::PrinterDc dc(queue, devmode);
  dc.StartDoc(u"bench");
  for (int p = 0; p < pages; ++p) {
    dc.StartPage();
    DrawPrintedPage(dc, page, photo);
    dc.EndPage();
  }
  dc.EndDoc();
}

void PrepareNullSpooler() {
  const auto& root = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
  const auto drivers = root / "spooler" / "drivers" / "x64";
  std::filesystem::create_directories(drivers);
  for (const auto& entry : std::filesystem::directory_iterator(platform::ModulePath(nullptr).parent_path()))
    if (entry.is_regular_file() && entry.path().extension() == ".so")
      std::filesystem::create_symlink(entry.path(), drivers / entry.path().filename());
  // The port name goes over as bytes with its terminator: (4 + 1) * 2 = 10.
  const std::u16string port = u"NUL:";
  if (platform_testing::XcvMonitor(u"Local Port", u"AddPort", port.c_str(), DWORD(port.size() + 1) * 2) != 0)
    std::abort();
}

std::unique_ptr<driverrecord::DriverDevmode> AddNullRasterQueue(const std::u16string& name,
                                                                const std::u16string& port) {
  // The driver is added with the first queue.
  HANDLE printer = driverrecord_testing::AddRecordQueue(name, port);
  // A null first answer is not yet fatal: the queue is tried again under the driver's name, and a
  // second null aborts.
  if (printer == nullptr) printer = platform_testing::AddPrintQueue(name, port, driverrecord_testing::kDriverName);
  if (printer == nullptr) std::abort();
  auto record = std::make_unique<driverrecord::PrinterData>();
  driverrecord::InitDefaultPrinterData(*record, u"missing.ini", false);
  record->PaperIndex = driverrecord::kA4PaperIndex;
  const DWORD size = sizeof *record;
  SetPrinterDataW(printer, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4);
  SetPrinterDataW(printer, u"PrinterData", REG_BINARY, reinterpret_cast<const BYTE*>(record.get()), size);
  ClosePrinter(printer);
  auto devmode = std::make_unique<driverrecord::DriverDevmode>();
  driverrecord::CopyGroupsToDevmode(*record, *devmode);
  driverrecord::PublicChoices choices;
  choices.DeviceName = driverrecord::kDeviceName;
  choices.Paper.PaperSize = 9;  // A4
  choices.ResolutionIndex = 1;  // 600 dpi
  driverrecord::FillPublicDevmode(devmode.get(), choices);
  return devmode;
}

}  // namespace raster_testing
