/*
 * Builds the fixtures that print page scripts through a raster driver to the simulated device and
 * read the jobs back. DriverQueueTest::SetUp starts the simulator, adds the TCP port and fills the
 * driver folder; the derived SetUp then writes the INI and adds the queue, whose handle printer_
 * the later steps share. A test calls Store to put the record and default DEVMODE on the queue,
 * Print to run a script, and Job to wait for the result and decode it.
 */
#include "raster_testing/raster_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

#include "devicesim/device_state.h"
#include "driverrecord/stored_records.h"
#include "gdiprint/run.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "driverrecord_testing/record_queue.h"
#include "tavugate/tavugate.h"

namespace raster_testing {

std::unique_ptr<driverrecord::PrinterData> DefaultRecord() {
  auto record = std::make_unique<driverrecord::PrinterData>();
  driverrecord::InitDefaultPrinterData(*record, u"missing.ini", false);
  record->PaperIndex = driverrecord::kA4PaperIndex;
  // Agrees with the DuplexUnit=1 that RasterQueueTest::SetUp writes into the driver's INI.
  record->DeviceOptions.DuplexUnit = 1;
  return record;
}

std::unique_ptr<driverrecord::DriverDevmode> DevmodeOf(const driverrecord::PrinterData& record, SHORT paperSize,
                                                       bool landscape, INT resolutionIndex) {
  auto devmode = std::make_unique<driverrecord::DriverDevmode>();
  std::memset(devmode.get(), 0, sizeof *devmode);
  driverrecord::CopyGroupsToDevmode(record, *devmode);
  driverrecord::CopyCustomPapersToDevmode(record, *devmode);
  driverrecord::PublicChoices choices;
  choices.DeviceName = driverrecord::kDeviceName;
  choices.Paper.PaperSize = paperSize;
  choices.Landscape = landscape;
  choices.ResolutionIndex = resolutionIndex;
  // A custom paper is chosen by its Id and brings its own measures; any other paperSize leaves
  // Width and Length as PublicChoices sets them.
  for (INT i = 0; i < record.CustomPaperTotal; ++i)
    if (record.CustomPapers[i].Id == paperSize) {
      choices.Paper.Width = static_cast<SHORT>(record.CustomPapers[i].Width);
      choices.Paper.Length = static_cast<SHORT>(record.CustomPapers[i].Length);
    }
  driverrecord::FillPublicDevmode(devmode.get(), choices);
  return devmode;
}

std::uint64_t PageHash(const devicesim::PageImage& page) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  const auto add = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  };
  // The size goes in first, low byte first, so equal rows in a different shape hash differently
  // and the host's byte order has no effect. A width of 4992 (0x1380) adds 80 13 00 00.
  for (const std::uint32_t size : {page.width, page.height})
    for (int i = 0; i < 4; ++i) add(std::uint8_t(size >> (8 * i)));
  for (const std::uint8_t byte : page.rows) add(byte);
  return hash;
}

void StoreDeviceUser(devicesim::Device& device, HANDLE printer, const std::u16string& queue, std::uint16_t httpPort) {
  // Replaces the device's whole user list, so users set earlier by a test are gone.
  device.Update([](devicesim::DeviceState& state) { state.users = {{"dave", "Pw-12345", "Dave D", "Ops"}}; });
  // The queue's configuration module gave it its "PrinterGUID" when it was added.
  WCHAR guid[40]{};
  DWORD type = 0, needed = 0;
  // The size passed is two bytes short of the buffer, which keeps the last character zero.
  ASSERT_EQ(GetPrinterDataW(printer, u"PrinterGUID", &type, reinterpret_cast<LPBYTE>(guid), sizeof guid - 2, &needed),
            0u);
  platform::Library ugate = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "tavugate.dll");
  AuthenticationUserInfoW user{};
  // Eight bytes are the four UTF-16 units of the name; the terminator comes from the zeroed
  // structure.
  std::memcpy(user.UserName, u"dave", 8);
  ASSERT_TRUE(ugate.Bind<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW")(queue.c_str(), httpPort, 0,
                                                                                       &user, u"Pw-12345"))
      << std::hex << GetLastError();
}

DriverQueueTest::DriverQueueTest(std::u16string queue, std::vector<std::string> keptOut)
    : queue_(std::move(queue)), keptOut_(std::move(keptOut)) {}

// The simulator has to be up first, because the port is added with its raw port number. Files
// named in keptOut_ get no link: a test writes them itself, and writing through a link would
// overwrite the build's own file.
void DriverQueueTest::SetUp() {
  SimulatorFixture::SetUp();
  ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_127.0.0.1", u"127.0.0.1", Sim().RawPortNumber()), 0u);
  std::filesystem::create_directories(DriverFolder());
  for (const auto& entry : std::filesystem::directory_iterator(platform_testing::BinaryFolder()))
    if (entry.is_regular_file() &&
        std::find(keptOut_.begin(), keptOut_.end(), entry.path().filename().string()) == keptOut_.end())
      std::filesystem::create_symlink(entry.path(), DriverFolder() / entry.path().filename());
}

void DriverQueueTest::TearDown() {
  // The handle is still null when SetUp stopped before the queue was added.
  if (printer_ != nullptr) ClosePrinter(printer_);
  SimulatorFixture::TearDown();
}

std::filesystem::path DriverQueueTest::DriverFolder() const {
  return platform_testing::CurrentRoot() / "spooler" / "drivers" / platform_testing::NativeDriverEnvironment().folder;
}

void DriverQueueTest::StoreDefaultDevmode(DEVMODEW* devmode, const std::u16string& driver) {
  // PRINTER_INFO_2W takes pointers to writable text, so the names are copied into locals that live
  // until SetPrinterW returns.
  std::u16string queue = queue_, port = u"IP_127.0.0.1", driverName = driver;
  PRINTER_INFO_2W info{};
  info.pPrinterName = queue.data();
  info.pPortName = port.data();
  info.pDriverName = driverName.data();
  info.pDevMode = devmode;
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
}

void DriverQueueTest::Print(const std::string& script) {
  gdiprint::RunOptions options;
  options.queue = queue_;
  options.folder = platform_testing::CurrentRoot();
  gdiprint::RunScript(gdiprint::ParseScript(script), options);
}

// Counts from 1, so n must not be 0. When the job doesn't come within 60 seconds the test is
// marked failed and an empty string is returned; EXPECT is used because ASSERT can't return from a
// function with a result.
std::string DriverQueueTest::RawJob(std::size_t n) {
  EXPECT_TRUE(Sim().Raw().WaitForJobs(n, std::chrono::seconds(60)));
  const auto jobs = Sim().Raw().Jobs();
  return jobs.size() >= n ? jobs[n - 1].bytes : std::string();
}

devicesim::ReceivedHostJob DriverQueueTest::Job(std::size_t n) {
  return devicesim::DecodeHostJob(RawJob(n), GetDevice().Snapshot());
}

RasterQueueTest::RasterQueueTest() : DriverQueueTest(kQueue, {"qx71xprt.ini"}) {}

void RasterQueueTest::SetUp() {
  DriverQueueTest::SetUp();
  // The build's INI is kept out of the folder, so this one has to be written before the queue is
  // added. A test may replace it later with WriteDriverIni.
  WriteDriverIni("[DeviceOption]\nDuplexUnit=1\n");
  printer_ = driverrecord_testing::AddRecordQueue(kQueue, u"IP_127.0.0.1");
  ASSERT_NE(printer_, nullptr) << GetLastError();
}

void RasterQueueTest::WriteDriverIni(const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the text is on file before the
  // caller goes on.
  std::ofstream(DriverFolder() / "qx71xprt.ini", std::ios::binary | std::ios::trunc) << text;
}

void RasterQueueTest::Store(const driverrecord::PrinterData& record, const driverrecord::DriverDevmode& devmode) {
  // The passwords are scrubbed from copies, so the caller's record and DEVMODE stay as they were.
  auto outgoing = std::make_unique<driverrecord::PrinterData>(record);
  driverrecord::ScrubPassword(*outgoing);
  const DWORD size = sizeof *outgoing;
  ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), 0u);
  ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterData", REG_BINARY, reinterpret_cast<const BYTE*>(outgoing.get()), size),
            0u);
  auto dm = std::make_unique<driverrecord::DriverDevmode>(devmode);
  driverrecord::ScrubPassword(*dm);
  StoreDefaultDevmode(&dm->Public, driverrecord_testing::kDriverName);
}

void RasterQueueTest::Store(const driverrecord::PrinterData& record, SHORT paperSize, bool landscape) {
  Store(record, *DevmodeOf(record, paperSize, landscape));
}

}  // namespace raster_testing
