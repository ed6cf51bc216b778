#pragma once

// The page the print benchmarks print through every driver, so that their figures compare: an A4
// page at 600 dpi with solid, grey and hatched rectangles, the photo stretched over the lower half,
// 200 paths over the upper half and, as a variant, 60 lines of 10-point text; and queues whose
// port discards their jobs, on the current platform root.
#include <memory>
#include <string>

#include "driverrecord/records.h"
#include "platformgdi/printer_dc.h"

namespace raster_testing {

struct PrintedPage {
  bool paths = true;        // 200 filled, stroked or both over the upper half
  std::u16string textFace;  // empty: no text; else 60 lines of 10-point text in this face
};

// The photo of the lower half as an application hands it over (1248 x 880, 24 bpp).
std::shared_ptr<const platform::gdi::Image> PrintedPagePhoto();

// Draws the page into the open page of `dc`.
void DrawPrintedPage(platform::gdi::PrinterDc& dc, const PrintedPage& page,
                     const std::shared_ptr<const platform::gdi::Image>& photo);

// A document of `pages` such pages on `queue`.
void PrintPrintedPages(const std::u16string& queue, const DEVMODEW* devmode, const PrintedPage& page, int pages);

// The spooler of the current root made ready for queues on "NUL:": this build's modules linked
// into the driver folder and the local port "NUL:" added. Aborts when it cannot.
void PrepareNullSpooler();

// A raster driver queue on `port` with the record library's defaults for A4 at 600 dpi; answers
// the DEVMODE to print with. Aborts when it cannot.
std::unique_ptr<driverrecord::DriverDevmode> AddNullRasterQueue(const std::u16string& name,
                                                                const std::u16string& port = u"NUL:");

}  // namespace raster_testing
