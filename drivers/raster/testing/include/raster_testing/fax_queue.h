#pragma once

// A queue of the fax driver (qx71xfgd) on the device simulator: the fax send program beside the
// driver is the test's choice (the program itself or a stand-in). The queue's record says Letter
// at 200 dpi in Simple or Advanced mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devicesim/received_host_job.h"
#include "raster_testing/raster_queue.h"

namespace raster_testing {

inline const std::u16string kFaxQueue = u"Fax Queue";

// One black 200 x 200 box at the page's top left, in a fax document.
inline constexpr const char* kBoxPage =
    "brush solid 000000\ndocument fax\npage\nfillrect 0 0 200 200\nendpage\nenddoc\n";

// Where a page has ink; right and bottom exclusive.
struct InkBox {
  long left = 99999, top = 99999, right = -1, bottom = -1;
};
InkBox InkOf(const devicesim::PageImage& page);

class FaxQueueTest : public DriverQueueTest {
 protected:
  FaxQueueTest();
  void SetUp() override;

  // Copies `program` beside the driver as the fax send program (a copy finds its files there).
  void PlaceFaxProgram(const std::filesystem::path& program);
  // The queue's record and default DEVMODE; `deviceUser`: the record names the device user
  // "dave", without his password.
  void Store(bool simple, bool landscape = false, bool deviceUser = true);
  // The device user "dave" known to the device, with his password in the authentication store.
  void StoreDeviceUser();
};

}  // namespace raster_testing
