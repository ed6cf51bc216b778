/*
 * Builds a fixed scan box in memory, folder by folder, for tests to load into the simulated
 * device's state.
 */
#include "devicesim_testing/sample_scan_box.h"

namespace devicesim::testing {

ScanBox SampleScanBox() {
  BoxFolder open{.folderId = 0x10, .name = "Open"};
  // A page is given as name, width, height, then horizontal and vertical dpi, so page2 is 10x20
  // pixels at 200x100 dpi.
  open.documents.push_back(BoxDocument{.fileId = 0xABC,
                                       .name = "Doc1",
                                       .imageFormat = 1,
                                       .pages = {BoxPage{"page1", 100, 200, 300, 300},
                                                 BoxPage{"page2", 10, 20, 200, 100}, BoxPage{"page3", 1, 2, 3, 4}}});
  open.documents.push_back(BoxDocument{.fileId = 0xABD, .name = "Kept", .attribute = kBoxShown});
  BoxFolder locked{.folderId = 0x2A, .name = "Locked", .attribute = kBoxShown | kBoxProtected, .password = "1234"};
  locked.folders.push_back(BoxFolder{.folderId = 0x2B, .name = "Inner"});
  locked.documents.push_back(BoxDocument{.fileId = 0x77, .name = "Secret", .pages = {BoxPage{"tiff", 1, 1, 1, 1}}});
  ScanBox box;
  box.rootName = "Box";
  // The folders are copied into the box here, so their documents and sub-folders must be complete
  // before this line.
  box.folders = {open, locked};
  return box;
}

}  // namespace devicesim::testing
