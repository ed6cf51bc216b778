#pragma once

// Print queues of the raster drivers whose Standard TCP/IP port is the device simulator: the
// driver's folder is the spooler's driver folder under the test's root (the build's modules
// linked into it), the queue's "PrinterData" and default DEVMODE written by the record library.
// Jobs are printed from page scripts through the host and read back decoded as the device reads
// them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devicesim/received_host_job.h"
#include "devicesim_testing/simulator_fixture.h"
#include "driverrecord/records.h"
#include "driverrecord/settings.h"

namespace raster_testing {

inline const std::u16string kQueue = u"Raster Queue";

// A4 at 600 dpi, everything else the record library's defaults (A4 measure, no INI).
std::unique_ptr<driverrecord::PrinterData> DefaultRecord();
// The DEVMODE of a record: its groups and custom papers, the public part for `paperSize`.
std::unique_ptr<driverrecord::DriverDevmode> DevmodeOf(const driverrecord::PrinterData& record, SHORT paperSize,
                                                       bool landscape = false, INT resolutionIndex = 1);

// 64-bit FNV-1a of a decoded page's size and rows: the golden hash of a page looked at once.
std::uint64_t PageHash(const devicesim::PageImage& page);

// The device user "dave" (password "Pw-12345") known to the device and stored for `queue` in the
// authentication library's store.
void StoreDeviceUser(devicesim::Device& device, HANDLE printer, const std::u16string& queue, std::uint16_t httpPort);

// A queue of a driver of this folder on the simulator's raw port: the driver's folder holds the
// build's modules (all but `keptOut`, which the test writes), as an installation copies them beside
// it. Jobs are printed from page scripts through the host and read back as the device got them.
class DriverQueueTest : public devicesim::testing::SimulatorFixture {
 protected:
  DriverQueueTest(std::u16string queue, std::vector<std::string> keptOut);
  void SetUp() override;
  void TearDown() override;

  // The spooler's driver folder of the played Windows' environment (the default Windows: x64).
  std::filesystem::path DriverFolder() const;
  // The queue's default DEVMODE, the queue on its port with `driver`.
  void StoreDefaultDevmode(DEVMODEW* devmode, const std::u16string& driver);
  // Runs the page script on the queue (no devmode line: the queue's default DEVMODE).
  void Print(const std::string& script);
  // The n-th job the device received (from 1), decoded; waits for it.
  devicesim::ReceivedHostJob Job(std::size_t n = 1);
  std::string RawJob(std::size_t n = 1);

  HANDLE printer_ = nullptr;

 private:
  std::u16string queue_;
  std::vector<std::string> keptOut_;
};

// The raster driver's queue kQueue, its INI written per test.
class RasterQueueTest : public DriverQueueTest {
 protected:
  RasterQueueTest();
  void SetUp() override;

  void WriteDriverIni(const std::string& text);
  // Stores the record and the queue's default DEVMODE (both without the password).
  void Store(const driverrecord::PrinterData& record, const driverrecord::DriverDevmode& devmode);
  void Store(const driverrecord::PrinterData& record, SHORT paperSize, bool landscape = false);
};

}  // namespace raster_testing
