#pragma once

// A queue of the fax driver (qx71xfgd) whose Standard TCP/IP port is the device simulator: the
// driver's folder under the test's root holds the build's modules, the fax send program beside
// them is the test's choice (the program itself or a stand-in). The queue's record says Letter at
// 200 dpi in Simple or Advanced mode; jobs are printed from page scripts through the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devicesim/received_host_job.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/types.h"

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

class FaxQueueTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path Folder() const;
  // Copies `program` beside the driver as the fax send program (a copy finds its files there).
  void PlaceFaxProgram(const std::filesystem::path& program);
  // The queue's record and default DEVMODE; `deviceUser`: the record names the device user
  // "dave", without his password.
  void Store(bool simple, bool landscape = false, bool deviceUser = true);
  // The device user "dave" known to the device, with his password in the authentication store.
  void StoreDeviceUser();
  void Print(const std::string& script);
  // The first job the device received; waits for it.
  std::string RawJob();

  HANDLE printer_ = nullptr;
};

}  // namespace raster_testing
