#include "raster_testing/fax_queue.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "driverrecord/records.h"
#include "driverrecord/settings.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "raster_testing/raster_queue.h"

namespace fs = std::filesystem;

namespace raster_testing {

InkBox InkOf(const devicesim::PageImage& page) {
  InkBox box;
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x)
      if (!page.White(x, y)) {
        box.left = std::min<long>(box.left, x), box.top = std::min<long>(box.top, y);
        box.right = std::max<long>(box.right, x + 1), box.bottom = std::max<long>(box.bottom, y + 1);
      }
  return box;
}

FaxQueueTest::FaxQueueTest() : DriverQueueTest(kFaxQueue, {"qx71xfax.ini", "QX71xFax"}) {}

void FaxQueueTest::SetUp() {
  // The PJL library stays loaded from the build's folder, which outlives each test's root: the
  // driver's own copy would look for the codec in a folder already removed.
  static const platform::Library pjl = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "TAVPJLKIT.dll");
  ASSERT_TRUE(pjl);
  DriverQueueTest::SetUp();
  // The driver waits before it opens the fax login page; not here.
  std::ofstream(DriverFolder() / "qx71xfax.ini") << "[SLEEP]\nVALUE=0\n";
  // The fax driver with its configuration module, which gives the queue its record, "Settings" and
  // "PrinterGUID" as it is added.
  ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Fax Driver", u"qx71xfgd.so", u"qx71xfax.ini", u"qx71xfui.so"));
  printer_ = platform_testing::AddPrintQueue(kFaxQueue, u"IP_127.0.0.1", u"Fax Driver");
  ASSERT_NE(printer_, nullptr);
}

void FaxQueueTest::PlaceFaxProgram(const fs::path& program) {
  fs::copy_file(program, DriverFolder() / "QX71xFax", fs::copy_options::overwrite_existing);
}

void FaxQueueTest::Store(bool simple, bool landscape, bool deviceUser) {
  auto record = std::make_unique<driverrecord::fax::PrinterData>();
  driverrecord::InitDefaultPrinterData(*record, true);
  record->ExtendedSettings.FaxBrowser = simple ? 1 : 0;
  record->CommSettings.UsePort = 1;
  record->CommSettings.HttpPort = static_cast<INT>(HttpPort());
  record->Landscape = landscape;
  if (deviceUser) std::memcpy(record->AuthUserInfo.User.UserName, u"dave", 8);
  const DWORD size = sizeof *record;
  ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), 0u);
  ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterData", REG_BINARY, reinterpret_cast<const BYTE*>(record.get()), size),
            0u);
  auto devmode = std::make_unique<driverrecord::fax::DriverDevmode>();
  std::memset(devmode.get(), 0, sizeof *devmode);
  driverrecord::CopyGroupsToDevmode(*record, *devmode);
  driverrecord::PublicChoices choices;
  choices.DeviceName = driverrecord::kDeviceName;
  choices.Paper.PaperSize = 1;
  choices.Landscape = landscape;
  choices.DriverVersion = driverrecord::kRendererDriverVersion;
  driverrecord::FillPublicDevmode(devmode.get(), choices);
  StoreDefaultDevmode(&devmode->Public, u"Fax Driver");
}

void FaxQueueTest::StoreDeviceUser() { raster_testing::StoreDeviceUser(GetDevice(), printer_, kFaxQueue, HttpPort()); }

}  // namespace raster_testing
