/*
 * Installs the fax driver under the test's root, with a print queue whose port leads to the
 * simulated device, then prints page scripts and hands back the raw bytes received. SetUp opens
 * the queue handle that the later steps share and TearDown closes it. In between, a test places a
 * send program, stores the queue's settings, prints and reads the job.
 */
#include "fax_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

#include "driverrecord/records.h"
#include "driverrecord/settings.h"
#include "gdiprint/run.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "raster_queue.h"

namespace fs = std::filesystem;

namespace raster_testing {

// Grows the box from InkBox's inverted start, so the first inked pixel sets all four sides. Ink in
// columns 0 to 199 gives left 0 and right 200; a blank page returns the start values, with right
// below left.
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

void FaxQueueTest::SetUp() {
  // The PJL library stays loaded from the build's folder, which outlives each test's root: the
  // driver's own copy would look for the codec in a folder already removed.
  static const platform::Library pjl = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "TAVPJLKIT.dll");
  ASSERT_TRUE(pjl);
  // The simulator must be running before its raw port number can go into the printer port.
  SimulatorFixture::SetUp();
  ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_127.0.0.1", u"127.0.0.1", Sim().RawPortNumber()), 0u);
  fs::create_directories(Folder());
  // Two names are not linked because tests write to them: writing through a link would change the
  // build's own file.
  for (const auto& entry : fs::directory_iterator(platform_testing::BinaryFolder()))
    if (entry.is_regular_file() && entry.path().filename() != "qx71xfax.ini" && entry.path().filename() != "QX71xFax")
      fs::create_symlink(entry.path(), Folder() / entry.path().filename());
  // The driver waits before it opens the fax login page; not here.
  std::ofstream(Folder() / "qx71xfax.ini") << "[SLEEP]\nVALUE=0\n";

  ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Fax Driver", u"qx71xfgd.so"));
  // The port and the driver named here must already be registered.
  printer_ = platform_testing::AddPrintQueue(kFaxQueue, u"IP_127.0.0.1", u"Fax Driver");
  ASSERT_NE(printer_, nullptr);
}

void FaxQueueTest::TearDown() {
  // TearDown also runs when an ASSERT stopped SetUp before the queue was opened.
  if (printer_ != nullptr) ClosePrinter(printer_);
  SimulatorFixture::TearDown();
}

fs::path FaxQueueTest::Folder() const { return platform_testing::CurrentRoot() / "spooler" / "drivers" / "x64"; }

void FaxQueueTest::PlaceFaxProgram(const fs::path& program) {
  fs::copy_file(program, Folder() / "QX71xFax", fs::copy_options::overwrite_existing);
}

// Writes the same choices twice, as the private record in the printer data and as the queue's
// default DEVMODE, so that the two agree.
void FaxQueueTest::Store(bool simple, bool landscape, bool deviceUser) {
  auto record = std::make_unique<driverrecord::fax::PrinterData>();
  driverrecord::InitDefaultPrinterData(*record, true);
  record->ExtendedSettings.FaxBrowser = simple ? 1 : 0;
  record->CommSettings.UsePort = 1;
  record->CommSettings.HttpPort = static_cast<INT>(HttpPort());
  record->Landscape = landscape;
  // Eight bytes are the four UTF-16 units of "dave" without a terminator; the field's remaining
  // zeros end the name.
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
  // PRINTER_INFO_2W takes pointers to writable text, so these strings must live until SetPrinterW
  // returns.
  std::u16string queue = kFaxQueue, port = u"IP_127.0.0.1", driver = u"Fax Driver";
  PRINTER_INFO_2W info{};
  info.pPrinterName = queue.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pDevMode = &devmode->Public;
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
}

// The qualified name is needed: a plain call would find this member, which hides the free
// function.
void FaxQueueTest::StoreDeviceUser() { raster_testing::StoreDeviceUser(GetDevice(), printer_, kFaxQueue, HttpPort()); }

// Exceptions from the run pass through, and a test of a cancelled job depends on that.
void FaxQueueTest::Print(const std::string& script) {
  gdiprint::RunOptions options;
  options.queue = kFaxQueue;
  options.folder = platform_testing::CurrentRoot();
  gdiprint::RunScript(gdiprint::ParseScript(script), options);
}

// Waits up to 60 s. ASSERT cannot be used in a function that returns a value, so a missing job is
// recorded and an empty string returned.
std::string FaxQueueTest::RawJob() {
  EXPECT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(60)));
  const auto jobs = Sim().Raw().Jobs();
  return jobs.empty() ? std::string() : jobs[0].bytes;
}

}  // namespace raster_testing
