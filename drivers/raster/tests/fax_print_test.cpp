// The fax driver end to end: a document printed to a fax queue on the device simulator, with the
// printing application's worker, the stand-in of the fax send program, and the device's view.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "devicesim/device_state.h"
#include "devicesim/received_host_job.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"
#include "driverrecord/records.h"
#include "driverrecord/settings.h"
#include "gdiprint/run.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "raster_queue.h"
#include "tavugate/tavugate.h"

namespace fs = std::filesystem;

namespace {

const std::u16string kFaxQueue = u"Fax Queue";

struct Box {
  long left = 99999, top = 99999, right = -1, bottom = -1;  // right and bottom exclusive
};

Box InkOf(const devicesim::PageImage& page) {
  Box box;
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x)
      if (!page.White(x, y)) {
        box.left = std::min<long>(box.left, x), box.top = std::min<long>(box.top, y);
        box.right = std::max<long>(box.right, x + 1), box.bottom = std::max<long>(box.bottom, y + 1);
      }
  return box;
}

class FaxPrint : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    // The PJL library stays loaded from the build's folder, which outlives each test's root: the
    // driver's own copy would look for the codec in a folder already removed.
    static const platform::Library pjl = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "TAVPJLKIT.dll");
    ASSERT_TRUE(pjl);
    SimulatorFixture::SetUp();
    ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_127.0.0.1", u"127.0.0.1", Sim().RawPortNumber()), 0u);
    fs::create_directories(Folder());
    for (const auto& entry : fs::directory_iterator(platform_testing::BinaryFolder()))
      if (entry.is_regular_file() && entry.path().filename() != "qx71xfax.ini" && entry.path().filename() != "QX71xFax")
        fs::create_symlink(entry.path(), Folder() / entry.path().filename());
    // The fax send program's stand-in beside the driver in its place, a copy so that it finds its
    // scenario there.
    fs::copy_file(platform_testing::BinaryFolder() / "faxsend_double", Folder() / "QX71xFax");
    std::ofstream(Folder() / "qx71xfax.ini") << "[SLEEP]\nVALUE=0\n";

    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Fax Driver", u"qx71xfgd.so"));
    printer_ = platform_testing::AddPrintQueue(kFaxQueue, u"IP_127.0.0.1", u"Fax Driver");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    SimulatorFixture::TearDown();
  }

  fs::path Folder() const { return platform_testing::CurrentRoot() / "spooler" / "drivers" / "x64"; }

  // The queue's record and default DEVMODE: Letter at 200 dpi, Simple or Advanced mode.
  void Store(bool simple, bool landscape = false, bool deviceUser = true) {
    auto record = std::make_unique<driverrecord::fax::PrinterData>();
    driverrecord::InitDefaultPrinterData(*record, true);
    record->ExtendedSettings.FaxBrowser = simple ? 1 : 0;
    record->CommSettings.UsePort = 1;
    record->CommSettings.HttpPort = static_cast<INT>(HttpPort());
    record->Landscape = landscape;
    // The device user of the queue travels without its password.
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
    std::u16string queue = kFaxQueue, port = u"IP_127.0.0.1", driver = u"Fax Driver";
    PRINTER_INFO_2W info{};
    info.pPrinterName = queue.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pDevMode = &devmode->Public;
    ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  }

  // The queue's device user "dave", known to the device.
  void StoreDeviceUser() { raster_testing::StoreDeviceUser(GetDevice(), printer_, kFaxQueue, HttpPort()); }

  void Scenario(const std::string& text) { std::ofstream(Folder() / "QX71xFax.scenario") << text; }
  std::string Record() {
    std::ifstream in(Folder() / "QX71xFax.record");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The program's record once it has read the login page's address from standard input: it is
  // started on its own after the job.
  std::string RecordOfLoginPage() {
    std::string record;
    for (int i = 0; i < 500 && (record.empty() || record.back() != '\n' || record.find("stdin:") == std::string::npos);
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      record = Record();
    }
    return record;
  }

  // The system's program for web pages, as browser mode looks it up.
  static void RegisterBrowser() {
    platform::RegistryKey browser;
    ASSERT_EQ(browser.Create(HKEY_CLASSES_ROOT, u"HTTP\\shell\\open\\command"), ERROR_SUCCESS);
    ASSERT_EQ(browser.WriteString(nullptr, u"\"/opt/web/browser\" %1"), ERROR_SUCCESS);
  }

  void Print(const std::string& script) {
    gdiprint::RunOptions options;
    options.queue = kFaxQueue;
    options.folder = platform_testing::CurrentRoot();
    gdiprint::RunScript(gdiprint::ParseScript(script), options);
  }

  std::string RawJob() {
    EXPECT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(60)));
    const auto jobs = Sim().Raw().Jobs();
    return jobs.empty() ? std::string() : jobs[0].bytes;
  }

  HANDLE printer_ = nullptr;
};

constexpr const char* kBoxPage = "brush solid 000000\ndocument fax\npage\nfillrect 0 0 200 200\nendpage\nenddoc\n";

TEST_F(FaxPrint, SimpleModeSendsTheChosenDestinationsWithTheJob) {
  Store(true);
  StoreDeviceUser();
  Scenario("fax = 0123 456\nto = ann@example.com\nreport = 1\nformat = 2\ncover = 0\n");
  Print(kBoxPage);
  const std::string raw = RawJob();
  // The fax send program got the fax queue's command line, each value one argument.
  const std::string record = Record();
  EXPECT_NE(record.find("arg: /dn=Fax Queue\n"), std::string::npos) << record;
  EXPECT_NE(record.find("arg: /srv=\narg: /pn=" + std::to_string(HttpPort()) + "\narg: /cpl=0\n"), std::string::npos)
      << record;
  // The block's lines as the send window makes them, right after the job's service number.
  const std::string block =
      "@PJL SET FAXTXREPORT = ON\r\n"
      "@PJL SET FAXFILEFORMAT = PDF\r\n"
      "@PJL SET COVERPAGE = OFF\r\n"
      "@PJL SET FAXNUMBER=0123 456\r\n"
      "@PJL SET MAILADDRESS=TO:ann@example.com\r\n";
  const std::size_t id = raw.find("@PJL SET FAXSERVERID=");
  ASSERT_NE(id, std::string::npos);
  const std::size_t at = id + std::string_view("@PJL SET FAXSERVERID=00000000\r\n").size();
  EXPECT_EQ(raw.substr(at, raw.find("@PJL SET COPIES", at) - at), block);
  EXPECT_NE(raw.find("@PJL SET FAXSERVERID="), std::string::npos);
  EXPECT_LT(raw.find("@PJL SET DIGEST="), raw.find("TIFDATA["));
  const devicesim::ReceivedHostJob job = devicesim::DecodeHostJob(raw, GetDevice().Snapshot());
  EXPECT_EQ(job.digest, devicesim::DigestCheck::Match);
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].width, 1728u);
  EXPECT_EQ(job.pages[0].height, 2136u);
  // The box's rows start at the paper's top offset, 4 rows down, within the fax line.
  const Box box = InkOf(job.pages[0]);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.bottom - box.top, 200);
  EXPECT_EQ(box.right - box.left, 200);
  EXPECT_GE(box.left, 50);
}

TEST_F(FaxPrint, JournalPrintingRunsTheDialogueInTheDespoolProgram) {
  // The spooler's despool program, as the local system account, renders the job; the worker of
  // this application answers it.
  Store(true);
  StoreDeviceUser();
  const DWORD on = 1;
  ASSERT_EQ(SetPrinterDataW(printer_, u"EmfDespoolingSetting", REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4), 0u);
  Scenario("fax = 0123 456\n");
  Print(kBoxPage);
  const std::string raw = RawJob();
  EXPECT_NE(raw.find("@PJL SET FAXNUMBER=0123 456\r\n"), std::string::npos) << raw.substr(0, 600);
  const devicesim::ReceivedHostJob job = devicesim::DecodeHostJob(raw, GetDevice().Snapshot());
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].width, 1728u);
}

TEST_F(FaxPrint, LandscapeLetterGoesTurned) {
  Store(true, true);
  StoreDeviceUser();
  Scenario("fax = 0123\n");
  Print(kBoxPage);
  const devicesim::ReceivedHostJob job = devicesim::DecodeHostJob(RawJob(), GetDevice().Snapshot());
  ASSERT_EQ(job.pages.size(), 1u);
  // The 2136 x 1728 landscape page goes turned into the fax line's width, and upright.
  EXPECT_EQ(job.job.Setting("ORIENTATION"), "PORTRAIT");
  EXPECT_EQ(job.job.Setting("PAPER"), "LETTER");
  EXPECT_EQ(job.pages[0].width, 1728u);
  EXPECT_EQ(job.pages[0].height, 2136u);
  // The box at the landscape page's top left, 4 pixels in (the landscape offset), is now at the
  // turned page's bottom left.
  const Box box = InkOf(job.pages[0]);
  EXPECT_EQ(box.bottom, 2136 - 4);
  EXPECT_EQ(box.bottom - box.top, 200);
  EXPECT_EQ(box.right - box.left, 200);
  EXPECT_LT(box.left, 200);
}

TEST_F(FaxPrint, CancelledOrUnansweredDialogueCancelsTheJob) {
  Store(true);
  StoreDeviceUser();
  for (const char* reply : {"cancel", "none"}) {
    Scenario(std::string("reply = ") + reply + "\n");
    EXPECT_THROW(Print(kBoxPage), std::exception) << reply;
  }
  // Nothing reached the device, and the spooler keeps no job.
  EXPECT_FALSE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(2)));
  DWORD needed = 0, count = 0;
  EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Record().find("/ierun="), std::string::npos);
}

TEST_F(FaxPrint, WithoutADeviceUserTheWorkerRefusesAndTheJobGoesToBrowserMode) {
  Store(true, false, false);
  ASSERT_NO_FATAL_FAILURE(RegisterBrowser());
  Print(kBoxPage);
  const std::string raw = RawJob();
  EXPECT_NE(raw.find("@PJL SET FAXBROWSER=ON\r\n"), std::string::npos);
  EXPECT_EQ(raw.find("USERNAME"), std::string::npos);
  const std::string record = RecordOfLoginPage();
  // The program was never started for the dialogue, only for the login page, which has no digest.
  EXPECT_EQ(record.find("/dn="), std::string::npos) << record;
  const std::size_t url = record.find("arg: /url=");
  ASSERT_NE(url, std::string::npos) << record;
  const std::string address = record.substr(url + 10, record.find('\n', url) - url - 10);
  EXPECT_NE(record.find("stdin: " + address + "\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("DIGEST"), std::string::npos) << record;
}

TEST_F(FaxPrint, AdvancedModeOpensTheFaxLoginPageAfterTheJob) {
  Store(false);
  StoreDeviceUser();
  ASSERT_NO_FATAL_FAILURE(RegisterBrowser());
  Print(kBoxPage);
  const std::string raw = RawJob();
  EXPECT_NE(raw.find("@PJL SET FAXBROWSER=ON\r\n"), std::string::npos);
  const std::string record = RecordOfLoginPage();
  EXPECT_NE(record.find("arg: /ierun=/OPT/WEB/BROWSER\n"), std::string::npos) << record;
  const std::string serviceNo = raw.substr(raw.find("@PJL SET FAXSERVERID=") + 21, 8);
  const std::string page =
      "http://127.0.0.1:" + std::to_string(HttpPort()) + "/FAXLOGIN.HTM?SERVICENO=" + serviceNo + "&SENDERIP=";
  // The command line names the page without the job's digest; standard input brings it whole.
  const std::size_t url = record.find("arg: /url=" + page);
  ASSERT_NE(url, std::string::npos) << record;
  const std::size_t stdinAt = record.find("stdin: " + page);
  ASSERT_NE(stdinAt, std::string::npos) << record;
  EXPECT_GT(stdinAt, url);
  // The job digest, as the job's first block carries it, only on standard input.
  const std::size_t digestLine = raw.find("@PJL SET DIGEST=") + 16;
  const std::string digest = raw.substr(digestLine, raw.find('\r', digestLine) - digestLine);
  EXPECT_GT(record.find("DIGEST"), stdinAt) << record;
  EXPECT_NE(record.find("&DIGEST=" + digest + "\n", stdinAt), std::string::npos) << record;

  // The device holds the job by its service number: its login page names it for that URL only.
  const std::size_t lineEnd = record.find('\n', stdinAt);
  const std::string full = record.substr(stdinAt + 7, lineEnd - stdinAt - 7);
  const std::string path = full.substr(full.find("/FAXLOGIN.HTM"));
  auto get = [&](const std::string& target) {
    devicesim::testing::HttpCall call;
    call.method = "GET";
    call.url = HttpUrl(target);
    call.contentType.clear();
    return devicesim::testing::Send(call);
  };
  const auto login = get(path);
  EXPECT_EQ(login.status, 200);
  EXPECT_NE(login.body.find("Fax job " + serviceNo + " of dave"), std::string::npos) << login.body;
  EXPECT_EQ(get(path.substr(0, path.find("&DIGEST="))).status, 403);
  EXPECT_EQ(get(path.substr(0, path.find("&DIGEST=")) + "&DIGEST=" + std::string(64, '0')).status, 403);
  EXPECT_EQ(get("/FAXLOGIN.HTM?SERVICENO=99999999&SENDERIP=192.0.2.9").status, 404);
  EXPECT_EQ(get("/FAXLOGIN.HTM?SERVICENO=42&SENDERIP=192.0.2.9").status, 400);
}

}  // namespace
