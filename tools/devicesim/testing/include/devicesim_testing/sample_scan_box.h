#pragma once

// A small scan box for tests: root "Box"; folder 0x10 "Open" with document 0xABC "Doc1" (three
// colour pages "page1".."page3", page 2 10x20 pixels at 200x100 dpi) and 0xABD "Kept" (no delete,
// no rename); folder 0x2A "Locked" (box password 1234, not renamable) with sub-folder 0x2B
// "Inner" and document 0x77 "Secret" (one TIFF page "tiff").
#include "devicesim/scan_box.h"

namespace devicesim::testing {

ScanBox SampleScanBox();

}  // namespace devicesim::testing
