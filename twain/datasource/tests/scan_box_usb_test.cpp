// The scan box protocol over USB, end to end: the library linked as the USB source, Still Image to
// the simulator's USB channel. The same commands over HTTP give the same requests and answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devicesim_testing/request_passwords.h"
#include "devicesim_testing/sample_scan_box.h"
#include "devicesim_testing/usb_channel.h"
#include "module_settings_file.h"
#include "platform/message_box.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "reply_transport.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/pending_error.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/usb_transport.h"

namespace tavds {
// The USB kind also names the functions that open and release the Still Image device, which the
// network kind leaves out.
const SourceKind kSourceKind{Transport::Usb, "SOFTWARE\\Tervane\\%s\\TWAIN\\Local", OpenStiDevice, ReleaseStiDevice};
}  // namespace tavds

namespace tavds {
namespace {

// Registered during static initialization, before the tests run. Google Test takes ownership of
// the environment, so nothing deletes it here, and the variable exists only to make the call
// happen.
[[maybe_unused]] ::testing::Environment* const g_settings = ::testing::AddGlobalTestEnvironment(
    new twain_testing::ModuleSettingsFile("[TWAIN]\nDriverName=Test Scanner\nInfDeviceDesc=Tervane Simulated\n"));

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests that
// care about existence check that separately.
std::string FileBytes(const std::filesystem::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// Runs the library against the simulator's USB channel, records each message box and answers it
// from a prepared list.
class ScanBoxUsb : public devicesim::testing::UsbSimulatorFixture {
 protected:
  devicesim::SimulatorOptions Options() const override {
    devicesim::SimulatorOptions options = UsbSimulatorFixture::Options();
    // Blocks this small make even a five-byte page take two: "page1" arrives as "page" and "1".
    options.usbLimits.blockBytes = 4;
    return options;
  }
  void SetUp() override {
    UsbSimulatorFixture::SetUp();
    // The hook captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      boxes_.push_back(platform::WideToUtf8(request.text));
      // Takes the first prepared answer and keeps the rest: with {IDRETRY, IDCANCEL} the first box
      // gets IDRETRY, the second IDCANCEL and later ones IDOK.
      return answers_.empty() ? IDOK
                              : std::exchange(answers_, std::vector<int>(answers_.begin() + 1, answers_.end()))[0];
    });
  }
  void TearDown() override {
    // Releases the device while the simulator behind it is still up; the base class is torn down
    // last.
    ReleaseStiDevice();
    platform::SetMessageBoxHook({});
    UsbSimulatorFixture::TearDown();
  }
  std::vector<devicesim::LoggedRequest> Usb(const std::string& method) {
    return devicesim::testing::UsbEntries(Log(), method);
  }
  void SetFaults(devicesim::UsbFaults faults) { Sim().Usb().SetFaults(std::move(faults)); }

  UsbBoxTransport usb_;
  std::vector<std::string> boxes_;
  std::vector<int> answers_;  // the answers of the next boxes; IDOK after them
};

// Lists the same folder over USB first and HTTP second, so in the log requests[0] is the USB
// request and requests[1] the HTTP one.
TEST_F(ScanBoxUsb, TheProtectedFolderListingIsTheHttpRequestBehindAnEscape) {
  const ScanBoxFolderEntry locked{nullptr, 0x2A, "Locked", kEntryShown | kEntryProtected};
  std::vector<ScanBoxDocumentEntry> overUsb, overHttp;
  ASSERT_TRUE(ListBoxFolder(usb_, locked, "1234", overUsb));
  HttpBoxTransport http("127.0.0.1", HttpPort());
  ASSERT_TRUE(ListBoxFolder(http, locked, "1234", overHttp));

  const auto escapes = Usb("ESCAPE");
  ASSERT_EQ(escapes.size(), 1u);
  EXPECT_EQ(escapes[0].target, "1000");
  // The explicit length is needed because the bytes after the first are zeros, at which a plain
  // literal would end.
  EXPECT_EQ(escapes[0].body, std::string("\x60\0\0\0\0\0", 6));
  const auto requests = Log().ForPath("/ScanBox.cgi");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].scheme, "usb");
  EXPECT_EQ(requests[0].requestLine, "POST /ScanBox.cgi USB");
  // The same request but for the password, which goes scrambled over HTTP only.
  const std::string httpBody = devicesim::testing::WithPasswordsUnscrambled(requests[1], requests[1].body);
  // Content-Length is the only header line over USB, and it counts the body with the password in
  // clear, hence the size of the unscrambled HTTP body.
  EXPECT_EQ(requests[0].headerLines, std::vector<std::string>{"Content-Length: " + std::to_string(httpBody.size())});
  EXPECT_EQ(requests[0].body, httpBody);
  // Both sizes are asserted first, so the loop cannot index past the shorter list.
  ASSERT_EQ(overUsb.size(), 2u);
  ASSERT_EQ(overHttp.size(), 2u);
  for (std::size_t i = 0; i < overUsb.size(); ++i) {
    EXPECT_EQ(overUsb[i].fileId, overHttp[i].fileId);
    EXPECT_STREQ(overUsb[i].fileName, overHttp[i].fileName);
    EXPECT_STREQ(overUsb[i].folderName, overHttp[i].folderName);
    EXPECT_STREQ(overUsb[i].timestamp, overHttp[i].timestamp);
  }
  EXPECT_TRUE(boxes_.empty());
}

// Each command against its own copy of the box, over either transport: the same results, the
// same refusals shown.
TEST_F(ScanBoxUsb, EveryCommandAnswersAsOverHttp) {
  const auto run = [&](BoxTransport& transport) {
    // Every run starts from a fresh sample box and no recorded texts; otherwise the first run's
    // rename and delete would change the second run's results.
    GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox = devicesim::testing::SampleScanBox(); });
    boxes_.clear();
    std::vector<std::string> results;
    std::vector<ScanBoxFolderEntry> folders(1);
    const bool listed = ListScanBox(transport, folders);
    results.push_back(std::to_string(listed) + " " + folders[0].name + " " + std::to_string(folders.size()));
    BoxPageInfo info;
    const bool read = GetBoxImageInfo(transport, 0xABC, 2, info);
    results.push_back(std::to_string(read) + " " + std::to_string(info.xPixel) + "x" + std::to_string(info.yPixel));
    // Page 9 is the first of four refusals. The others are the rename to an empty name, the delete
    // of 0xABD and the wrong password.
    results.push_back(std::to_string(GetBoxImageInfo(transport, 0xABC, 9, info)));
    results.push_back(std::to_string(RenameBoxEntry(transport, 0xABC, "New", true, kEntryShown, nullptr)));
    results.push_back(std::to_string(RenameBoxEntry(transport, 0x10, "", false, kEntryShown, nullptr)));
    results.push_back(std::to_string(DeleteBoxDocument(transport, 0xABD)));
    results.push_back(std::to_string(DeleteBoxDocument(transport, 0xABC)));
    const ScanBoxFolderEntry locked{nullptr, 0x2A, "Locked", kEntryShown | kEntryProtected};
    std::vector<ScanBoxDocumentEntry> entries;
    results.push_back(std::to_string(ListBoxFolder(transport, locked, "9999", entries)));
    // The box texts join the results, so one comparison covers both return values and messages.
    // Eight calls and four texts give the 12 entries checked below.
    results.insert(results.end(), boxes_.begin(), boxes_.end());
    return results;
  };
  HttpBoxTransport http("127.0.0.1", HttpPort());
  const auto overHttp = run(http);
  EXPECT_EQ(run(usb_), overHttp);
  EXPECT_EQ(overHttp.size(), 12u);  // the four refusals were shown
}

TEST_F(ScanBoxUsb, APageDownloadsInBlocksUnderOneLock) {
  const auto page = platform_testing::CurrentRoot() / "page.jpg";
  // The old content is 24 bytes and the page five, so any part of it left behind would show in the
  // comparison. The temporary stream closes at the end of this statement, before the download
  // begins.
  std::ofstream(page) << "an older and longer file";
  ASSERT_TRUE(LoadBoxPage(usb_, 0xABC, 1, page.string()));
  EXPECT_EQ(FileBytes(page), "page1");
  EXPECT_TRUE(boxes_.empty());
  // GETFILE, then blocks "page" and "1" (the last one 603), all under one lock.
  std::vector<std::string> steps;
  // Reduces the USB entries to short steps: an escape becomes its first byte in decimal, anything
  // else its method and target. UNLOCK has an empty target, which leaves the trailing space in the
  // expected text.
  for (const auto& entry : Log().Entries())
    if (entry.scheme == "usb")
      steps.push_back(entry.method == "ESCAPE" ? std::to_string(entry.body[0]) : entry.method + " " + entry.target);
  // The name of the opened device is copied from the log instead of being spelled out, which
  // requires the open to be the very first entry.
  EXPECT_EQ(steps, (std::vector<std::string>{"OPEN " + Log().Entries()[0].target, "LOCK 0", "104", "POST /ScanBox.cgi",
                                             "98", "POST /ScanBox.cgi", "98", "POST /ScanBox.cgi", "UNLOCK "}));
  const auto requests = Log().ForPath("/ScanBox.cgi");
  ASSERT_EQ(requests.size(), 3u);
  // GETFILE names the page PAGENUMBER, whereas GETIMAGEINFO calls it PAGE.
  EXPECT_NE(requests[0].body.find("<FILEID>00000ABC</FILEID><PAGENUMBER>1</PAGENUMBER>"), std::string::npos);
  EXPECT_NE(requests[1].body.find("<COMMAND>GETDATA</COMMAND>"), std::string::npos);
}

TEST_F(ScanBoxUsb, AFailedDownloadLeavesNoPageFile) {
  const auto page = platform_testing::CurrentRoot() / "page.jpg";
  // The failures strike at different points: 808 answers GETFILE and shows its own text, 800
  // answers a later block and shows nothing, and a short block gives the general download text.
  const struct {
    const char* name;
    const char* command;  // answered with only `code`
    int code;
    bool shortBlock;
    std::vector<std::string> boxes;
  } cases[] = {
      {"device error", "GETDATA", 800, false, {}},
      {"unknown page", "GETFILE", 808, false, {"This file does not exist. (Error Code: 808)"}},
      {"short block", nullptr, 0, true, {"Unable to download the file."}},
  };
  for (const auto& each : cases) {
    // Built anew for each row, so no fault carries over from the one before. A null command means
    // that no code is forced.
    devicesim::UsbFaults faults;
    if (each.command) faults.codeByCommand[each.command] = each.code;
    faults.shortBlock = each.shortBlock;
    SetFaults(faults);
    boxes_.clear();
    EXPECT_FALSE(LoadBoxPage(usb_, 0xABC, 1, page.string())) << each.name;
    EXPECT_FALSE(std::filesystem::exists(page)) << each.name;
    EXPECT_EQ(boxes_, each.boxes) << each.name;
    EXPECT_EQ(PendingError(), kNoPendingError) << each.name;
  }
}

// What the device says of a block is bounded before anything is allocated or read, and a device
// that never ends its file is given up on.
TEST_F(ScanBoxUsb, ADownloadStaysWithinItsBounds) {
  const auto page = platform_testing::CurrentRoot() / "page.jpg";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RESPONSE><CODE>600</CODE>";
  for (const char* dataSize : {"7FFFFFFF", "1000001", "0"}) {
    ReplyTransport device(head + "<DATASIZE>" + dataSize + "</DATASIZE></RESPONSE>");
    boxes_.clear();
    EXPECT_FALSE(DownloadBoxPage(device, 0xABC, 1, page.string())) << dataSize;
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to download the file."}) << dataSize;
    EXPECT_FALSE(std::filesystem::exists(page)) << dataSize;
  }
}

// The network source refuses 601, but here the listing succeeds without a box. No folders come
// with the answer, so only the root entry passed in remains.
TEST_F(ScanBoxUsb, TheUsbSourceAcceptsEveryEndCode) {
  SetFaults({.codeByCommand = {{"LIST", 601}}});
  std::vector<ScanBoxFolderEntry> folders(1);
  EXPECT_TRUE(ListScanBox(usb_, folders));
  EXPECT_EQ(folders.size(), 1u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScanBoxUsb, DeviceFailuresReadAsNoConnection) {
  const struct {
    const char* name;
    devicesim::UsbFaults faults;
    // How many escapes are logged before the failure: a busy lock stops the command before its
    // escape, while the other two faults come after one was sent.
    std::size_t escapes;
  } cases[] = {
      {"lock busy", {.lockBusy = true}, 0},
      {"empty answer", {.emptyAnswer = true}, 1},
      {"no escape", {.escapeNotImplemented = true}, 1},
  };
  for (const auto& each : cases) {
    SetFaults(each.faults);
    // Cleared for each row so that the escape count is that row's own. After the loop the log
    // holds only the last row, so "no escape" must stay last for the WRITE check below.
    Log().Clear();
    boxes_.clear();
    std::vector<ScanBoxFolderEntry> folders(1);
    EXPECT_FALSE(ListScanBox(usb_, folders)) << each.name;
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to connect to the scanner."}) << each.name;
    EXPECT_EQ(Usb("ESCAPE").size(), each.escapes) << each.name;
  }
  // Without the escape the request's place is taken by the descriptor: operation, no address,
  // the request's length.
  const auto writes = Usb("WRITE");
  ASSERT_EQ(writes.size(), 1u);
  // The size must match before the bytes are copied into the descriptor.
  ASSERT_EQ(writes[0].body.size(), sizeof(StiCommandDescriptor));
  StiCommandDescriptor descriptor{};
  std::memcpy(&descriptor, writes[0].body.data(), sizeof descriptor);
  EXPECT_EQ(descriptor.operation, static_cast<DWORD>(kOpList));
  EXPECT_EQ(descriptor.address, 0u);
  EXPECT_GT(descriptor.length, 100u);
  EXPECT_TRUE(Log().ForPath("/ScanBox.cgi").empty());
}

// Needs a job that stays in the queue of a USB port. The listing then asks the user instead of
// talking to the scanner, and gives up once the user cancels.
TEST_F(ScanBoxUsb, APrintJobWaitingOnAUsbQueueHoldsTheScannerBack) {
  const std::u16string port = u"USB001";
  ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Tervane MFP Driver")) << GetLastError();
  // The size is in bytes and includes the terminator: (6 + 1) * 2 = 14 for USB001.
  ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", port.c_str(),
                                         static_cast<DWORD>((port.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  HANDLE printer = platform_testing::AddPrintQueue(u"Tervane on USB", port, u"Tervane MFP Driver");
  ASSERT_NE(printer, nullptr) << GetLastError();
  // A paused queue keeps the job waiting; without this it could be printed and gone before the
  // listing looks.
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  std::u16string document = u"Doc";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer, "x", 1, &written));
  ASSERT_TRUE(EndDocPrinter(printer));
  ClosePrinter(printer);

  // Retry leads to a second look, which finds the job still waiting and asks again; Cancel then
  // ends the call. That makes exactly two boxes.
  answers_ = {IDRETRY, IDCANCEL};
  std::vector<ScanBoxFolderEntry> folders(1);
  EXPECT_FALSE(ListScanBox(usb_, folders));
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Now printing.\nRetry.", "Now printing.\nRetry."}));
  // The queue is checked before the request goes out, so neither an escape nor a write has reached
  // the device, and no error code stays pending.
  EXPECT_TRUE(Usb("ESCAPE").empty());
  EXPECT_TRUE(Usb("WRITE").empty());
  EXPECT_TRUE(Log().ForPath("/ScanBox.cgi").empty());
  EXPECT_EQ(PendingError(), kNoPendingError);
}

}  // namespace
}  // namespace tavds
