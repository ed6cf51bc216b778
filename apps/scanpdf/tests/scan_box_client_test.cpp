// The scan box client end to end against the simulated device, over HTTP and over USB (Still
// Image to the simulator's channel): the requests the device receives, the tables the answers
// fill and the page files the downloads leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devicesim_testing/discovered_devices.h"
#include "devicesim_testing/request_passwords.h"
#include "devicesim_testing/usb_channel.h"
#include "findhawk_testing/findhawk_testing.h"
#include "pagemill/libraries.h"
#include "pagemill/scan_box_client.h"
#include "pagemill/work_folders.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;
using devicesim::BoxDocument;
using devicesim::BoxFolder;
using devicesim::BoxPage;

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell them apart has to ask the file system.
std::string FileBytes(const fs::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// Page n of the document 0x2A: its own bytes (a length of its own) and its own size.
BoxPage NumberedPage(int n) {
  // Page 3 is "page ddd", 8 bytes long, 103 by 203 pixels at 300 by 153 dpi. As the length,
  // letter, width, height and vertical resolution all move with n, a page mistaken for its
  // neighbour fails a comparison.
  return BoxPage{"page " + std::string(n, static_cast<char>('a' + n)), 100 + n, 200 + n, 300, 150 + n};
}

// In the client's listing the root takes index 0, so Open is 1, Locked is 2 and Zero is 3. The
// folder Locked and its document Scan share the id 0x2A. Sixteen pages give numbers whose decimal
// and hexadecimal forms differ, such as 12 and 16.
devicesim::ScanBox Box() {
  devicesim::ScanBox box;
  box.rootName = "Box";
  BoxFolder open{.folderId = 0x10, .name = "Open"};
  open.documents.push_back(BoxDocument{.fileId = 0xABC, .name = "Odd", .imageFormat = 2, .pages = {NumberedPage(1)}});
  open.documents.push_back(BoxDocument{.fileId = 0xABD, .name = "Empty", .pages = {BoxPage{}}});
  BoxFolder locked{.folderId = 0x2A,
                   .name = "Locked",
                   .attribute = devicesim::kBoxShown | devicesim::kBoxProtected,
                   .password = "1234"};
  BoxDocument scan{.fileId = 0x2A, .name = "Scan", .timestamp = "2011/06/30 17:05:09"};
  for (int n = 1; n <= 16; ++n) scan.pages.push_back(NumberedPage(n));
  locked.documents.push_back(scan);
  box.folders = {open, locked, BoxFolder{.folderId = 0, .name = "Zero"}};
  return box;
}

class ScanBoxClientTest : public devicesim::testing::UsbSimulatorFixture, public ::testing::WithParamInterface<bool> {
 protected:
  devicesim::SimulatorOptions Options() const override {
    devicesim::SimulatorOptions options = UsbSimulatorFixture::Options();
    // Page 12 has 17 bytes, so it needs at least five blocks.
    options.usbLimits.blockBytes = 4;  // pages come in several blocks
    return options;
  }
  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox = Box(); });
  }
  void SetUp() override {
    UsbSimulatorFixture::SetUp();
    ASSERT_EQ(xml_.Bind(), 0);
    ASSERT_EQ(stillImage_.Bind(), 0);
    ASSERT_TRUE(CreateWorkFolders(platform_testing::CurrentRoot() / "Apps" / "Pagemill"));
    // The tables outlive any one client, so both are emptied before each test.
    NetTables() = {};
    UsbTables() = {};
  }

  bool Usb() const { return GetParam(); }
  // The HTTP address and the USB name are filled in on either transport, and isUSB alone chooses
  // between them. A client that took the wrong path would still reach the simulator, but Jobs()
  // would not show its requests.
  MFPInfo Device() {
    MFPInfo device;
    device.isUSB = Usb() ? 1 : 0;
    device.ipv4Address = u"127.0.0.1";
    device.httpPortNumber = HttpPort();
    device.deviceInternalName = deviceName_;
    return device;
  }
  // The JOB documents of the scan box commands this transport sent, in order, passwords as the
  // device reads them.
  std::vector<std::string> Jobs() {
    std::vector<std::string> jobs;
    // Both transports log under the same path, and the scheme tells them apart. A request without
    // a complete JOB element is kept as an empty string, so it still counts and still breaks an
    // exact comparison. The 6 added to `end` takes in the closing tag.
    for (const auto& entry : Log().ForPath("/ScanBox.cgi")) {
      if ((entry.scheme == "usb") != Usb()) continue;
      const auto begin = entry.body.find("<JOB>");
      const auto end = entry.body.find("</JOB>");
      jobs.push_back(
          begin == std::string::npos || end == std::string::npos
              ? std::string()
              : devicesim::testing::WithPasswordsUnscrambled(entry, entry.body.substr(begin, end + 6 - begin)));
    }
    return jobs;
  }
  // The client with the locked folder listed.
  ScanBoxClient ListedClient() {
    // The root has to be listed first, because a folder index means a row of the table that
    // ListRoot fills. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    ScanBoxClient client(Device(), xml_, stillImage_);
    std::vector<std::u16string> names;
    EXPECT_EQ(client.ListRoot(names), 1);
    int error = 0;
    EXPECT_EQ(client.ListFolder(0, 2, u"1234", error), 1);
    return client;
  }

  CHttpXMLLibrary xml_;
  CStidllLibrary stillImage_;
};

// Builds the exact text that a logged JOB is compared with, so the order of the elements in
// `storage` matters too.
std::string Job(const std::string& command, const std::string& storage) {
  return "<JOB><COMMAND>" + command + "</COMMAND><TYPE>STORAGE</TYPE><PARAM><STORAGE>" + storage +
         "</STORAGE></PARAM></JOB>";
}

TEST_P(ScanBoxClientTest, SendsTheProtocolsRequestsAndKeepsWhatTheDeviceSent) {
  ScanBoxClient client(Device(), xml_, stillImage_);
  std::vector<std::u16string> names;
  ASSERT_EQ(client.ListRoot(names), 1);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Box", u"Open", u"Locked", u"Zero"}));
  // The first argument is a tree item and the second a folder index; with item 0 the index
  // decides.
  EXPECT_TRUE(client.IsFolderProtected(0, 2));
  EXPECT_FALSE(client.IsFolderProtected(0, 1));
  int error = 0;
  // Only the first four characters are sent: the second expected job below carries 1234.
  ASSERT_EQ(client.ListFolder(0, 2, u"123456", error), 1) << error;  // the box password is 4 characters
  const BoxDocumentLists lists = client.DocumentLists();
  EXPECT_EQ(lists.names, std::vector<std::u16string>{u"Scan"});
  EXPECT_EQ(lists.timestamps, std::vector<std::u16string>{u"2011/06/30 17:05:09"});
  EXPECT_EQ(lists.pages, std::vector<std::u16string>{u"16"});
  EXPECT_EQ(lists.formats, std::vector<DWORD>{0});

  // A stale, longer file of the same name leaves no tail behind.
  const fs::path page3 = GetWorkFolders().save / "0000002A_3.tif";
  // The temporary stream is closed at the end of the statement, so the 100 bytes are on disk
  // before the download replaces them with the 8 of page 3.
  std::ofstream(page3, std::ios::binary) << std::string(100, 'x');
  PageImageInfo info{};
  ASSERT_EQ(client.LoadPage(0, 3, info), 1);
  EXPECT_EQ(FileBytes(page3), NumberedPage(3).bytes);
  // These page numbers would come out as C and 10 in hexadecimal, while the requests below must
  // carry them in decimal. The size and resolution come from the device's image information: page
  // 12 reports 112 by 212 pixels at 300 by 162 dpi.
  for (const int page : {12, 16}) {
    ASSERT_EQ(client.LoadPage(0, page, info), 1) << page;
    const BoxPage expected = NumberedPage(page);
    EXPECT_EQ(info.XPIXEL, static_cast<DWORD>(expected.width)) << page;
    EXPECT_EQ(info.YPIXEL, static_cast<DWORD>(expected.height)) << page;
    EXPECT_EQ(info.XRESOLUTION, static_cast<DWORD>(expected.xDpi)) << page;
    EXPECT_EQ(info.YRESOLUTION, static_cast<DWORD>(expected.yDpi)) << page;
  }
  // A preview goes to its own folder and asks for no image information, which is why the expected
  // jobs have no GETIMAGEINFO for page 2.
  ASSERT_EQ(client.LoadPreviewPage(0, 2), 1);
  EXPECT_EQ(FileBytes(GetWorkFolders().preview / "0000002A_2.tif"), NumberedPage(2).bytes);
  // Deletion comes last, since the downloads above need the document on the device.
  ASSERT_EQ(client.DeleteDocument(0, &error), 1);

  // The download request names its page PAGENUMBER, where the image information request uses PAGE.
  const std::string getFile = Job("GETFILE", "<FILEID>0000002A</FILEID><PAGENUMBER>12</PAGENUMBER>");
  std::vector<std::string> expected = {
      Job("LIST", ""),
      Job("LIST", "<PASSWORD>1234</PASSWORD><FOLDERID>0000002A</FOLDERID>"),
      Job("GETIMAGEINFO", "<FILEID>0000002A</FILEID><PAGE>3</PAGE>"),
      Job("GETIMAGEINFO", "<FILEID>0000002A</FILEID><PAGE>12</PAGE>"),
      Job("GETIMAGEINFO", "<FILEID>0000002A</FILEID><PAGE>16</PAGE>"),
      Job("DELETE", "<FILEID>0000002A</FILEID>"),
  };
  std::vector<std::string> jobs = Jobs();
  if (Usb()) {
    // Over USB every download is GETFILE and its GETDATA blocks.
    EXPECT_NE(std::find(jobs.begin(), jobs.end(), getFile), jobs.end());
    // With the download commands taken out, one expected list serves both transports. How many
    // GETDATA requests there are depends on the block size set in Options().
    std::erase_if(jobs, [](const std::string& job) {
      return job.find("<COMMAND>GETFILE<") != std::string::npos || job.find("<COMMAND>GETDATA<") != std::string::npos;
    });
  } else {
    const auto loads = Log().ForPath("/loadimg.cgi");
    // The four loads are pages 3, 12 and 16 and the preview of page 2, in that order, so index 1
    // is page 12.
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[1].target, "/loadimg.cgi?FileID=0000002A&PageNumber=12");
  }
  EXPECT_EQ(jobs, expected);
  // An answer of success is not enough: the document must be gone from the device's own state.
  GetDevice().Update([](devicesim::DeviceState& state) { EXPECT_EQ(state.scanBox.FindDocument(0x2A), nullptr); });
}

TEST_P(ScanBoxClientTest, RefusalsAndOddListingsAsTheDeviceGivesThem) {
  ScanBoxClient client = ListedClient();
  // The two listings made by ListedClient are already in the log, so later counts are measured
  // from here.
  const std::size_t sent = Jobs().size();
  ScanBoxTables& tables = client.Tables();

  // The root and a folder whose id is 0 send nothing.
  int error = 0;
  EXPECT_EQ(client.ListFolder(0, 0, u"", error), 0);
  EXPECT_EQ(tables.documentCount, 1);  // the root leaves the table as it was
  EXPECT_EQ(client.ListFolder(0, 3, u"", error), 0);
  // A folder with id 0 drops the one document listed before and sets the count to -1, unlike the
  // root above.
  EXPECT_EQ(tables.documentCount, -1);
  EXPECT_EQ(Jobs().size(), sent);

  // The main dialog's tree items select folders; one found nowhere selects none.
  tables.folders[2].treeItem = 77;
  EXPECT_EQ(client.FolderIndexOf(77), 2);
  EXPECT_EQ(client.FolderIndexOf(0), 0);
  EXPECT_EQ(client.FolderIndexOf(78), -1);
  EXPECT_EQ(client.FolderName(2), u"Locked");
  // Index 1 is the unprotected Open, so a true answer shows that a tree item other than 0
  // overrides the index.
  EXPECT_TRUE(client.IsFolderProtected(77, 1));
  // An item that is not found does not fall back to the index, though index 2 and its password
  // would have worked.
  EXPECT_EQ(client.ListFolder(78, 2, u"1234", error), 0);
  EXPECT_EQ(Jobs().size(), sent);
  // The item wins here as well: Scan belongs to Locked, while index 1 would have listed Open.
  ASSERT_EQ(client.ListFolder(77, 1, u"1234", error), 1);
  EXPECT_EQ(client.DocumentLists().names, std::vector<std::u16string>{u"Scan"});

  // A wrong box password: the device's code, and the password buffer emptied.
  EXPECT_EQ(client.ListFolder(0, 2, u"9999", error), 0);
  EXPECT_EQ(error, 807);
  EXPECT_TRUE(tables.password.empty());

  // An image format of 2 downloads nothing.
  ASSERT_EQ(client.ListFolder(0, 1, u"", error), 1);
  PageImageInfo info{};
  EXPECT_EQ(client.LoadPage(0, 1, info), 0);
  EXPECT_EQ(client.LoadPreviewPage(0, 1), 0);
  EXPECT_TRUE(Log().ForPath("/loadimg.cgi").empty());
  EXPECT_EQ(Jobs().size(), sent + 3);  // the three folder listings alone

  // A document the device lost cannot be deleted.
  GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox.folders[0].documents.clear(); });
  EXPECT_EQ(client.DeleteDocument(1, &error), 0);
  EXPECT_EQ(error, 810);
}

TEST_P(ScanBoxClientTest, ListingsKeepWhatTheTablesHold) {
  // Both lists are made longer than the tables: 130 folders against 127 places after the root, and
  // 300 documents against 256. Ids count from 1, which makes any shift in the rows visible.
  GetDevice().Update([](devicesim::DeviceState& state) {
    state.scanBox.rootName.clear();
    state.scanBox.folders.clear();
    for (std::uint32_t id = 1; id <= 130; ++id) state.scanBox.folders.push_back(BoxFolder{.folderId = id});
    for (std::uint32_t id = 1; id <= 300; ++id)
      state.scanBox.folders[0].documents.push_back(BoxDocument{.fileId = id, .name = std::to_string(id)});
  });
  ScanBoxClient client(Device(), xml_, stillImage_);
  std::vector<std::u16string> names;
  ASSERT_EQ(client.ListRoot(names), 1);
  EXPECT_EQ(names.size(), 128u);  // the root and 127 folders
  // With no root name from the device, the client falls back on the transport: "USB", or the
  // address of the network device.
  EXPECT_EQ(names[0], Usb() ? u"USB" : u"127.0.0.1");
  // The root takes index 0, so folder id 127 sits at index 127 and is the last one kept.
  EXPECT_EQ(client.Tables().folders[127].folderId, 127u);
  int error = 0;
  ASSERT_EQ(client.ListFolder(0, 1, u"", error), 1);
  ASSERT_EQ(client.Tables().documentCount, 256);
  // Documents have no root row before them, so index 255 holds id 256.
  EXPECT_EQ(client.Tables().documents[255].fileId, 256u);
}

TEST_P(ScanBoxClientTest, ARootListingWithoutAnAnswerGivesZero) {
  // Both ways to the device are blanked, so the same test fails to connect on either transport.
  MFPInfo nowhere = Device();
  nowhere.ipv4Address = u"";
  nowhere.deviceInternalName = u"";
  ScanBoxClient client(nowhere, xml_, stillImage_);
  std::vector<std::u16string> names;
  EXPECT_EQ(client.ListRoot(names), 0);
  // The root row is still added when nothing answers, under the fallback name: "USB", or the empty
  // address.
  EXPECT_EQ(names, std::vector<std::u16string>{Usb() ? u"USB" : u""});
}

INSTANTIATE_TEST_SUITE_P(Transports, ScanBoxClientTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Usb" : "Network"; });

// The simulated device over USB alone, with the libraries bound.
class UsbDeviceListTest : public devicesim::testing::UsbSimulatorFixture {
 protected:
  void SetUp() override {
    UsbSimulatorFixture::SetUp();
    ASSERT_EQ(xml_.Bind(), 0);
    ASSERT_EQ(stillImage_.Bind(), 0);
  }
  // The address and port keep their defaults; the device is named by its internal name alone.
  ScanBoxClient UsbClient() {
    MFPInfo device;
    device.isUSB = 1;
    device.deviceInternalName = deviceName_;
    return ScanBoxClient(device, xml_, stillImage_);
  }

  CHttpXMLLibrary xml_;
  CStidllLibrary stillImage_;
};

// Over USB: an empty page ends with its first block (CODE 603, DATASIZE 0); a download that breaks
// off leaves no page file, not even the one that was there.
TEST_F(UsbDeviceListTest, DownloadsEndAtTheLastBlockAndFailuresLeaveNoFile) {
  ASSERT_TRUE(CreateWorkFolders(platform_testing::CurrentRoot() / "Apps" / "Pagemill"));
  GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox = Box(); });
  ScanBoxClient client = UsbClient();
  std::vector<std::u16string> names;
  ASSERT_EQ(client.ListRoot(names), 1);
  int error = 0;
  ASSERT_EQ(client.ListFolder(0, 1, u"", error), 1);
  // Document 1 of Open is Empty, with id 0xABD, and its page 1 has no bytes. The download still
  // counts as a success and leaves a file of length 0; file_size would throw if there were none.
  ASSERT_EQ(client.LoadPreviewPage(1, 1), 1);
  EXPECT_EQ(fs::file_size(GetWorkFolders().preview / "00000ABD_1.tif"), 0u);

  ASSERT_EQ(client.ListFolder(0, 2, u"1234", error), 1);
  const fs::path page = GetWorkFolders().preview / "0000002A_3.tif";
  // The first download succeeds and leaves the file, so its absence after the second shows that
  // the failure removed it.
  ASSERT_EQ(client.LoadPreviewPage(0, 3), 1);
  Sim().Usb().SetFaults(devicesim::UsbFaults{.shortBlock = true});
  EXPECT_EQ(client.LoadPreviewPage(0, 3), 0);
  EXPECT_FALSE(fs::exists(page));
}

// The root's walk is the same over both transports; the USB channel can refuse the root listing.
TEST_F(UsbDeviceListTest, ARefusedRootGivesTheDevicesCode) {
  // The fault answers the LIST command with 807. ListRoot returns that code itself, where a device
  // that cannot be reached gives 0, and the root row is there in both cases.
  Sim().Usb().SetFaults(devicesim::UsbFaults{.codeByCommand = {{"LIST", 807}}});
  ScanBoxClient client = UsbClient();
  std::vector<std::u16string> names;
  EXPECT_EQ(client.ListRoot(names), 807);
  EXPECT_EQ(names, std::vector<std::u16string>{u"USB"});
}

TEST_F(UsbDeviceListTest, OnlyTheMakersDevicesAndNoneOnAServerEdition) {
  // The foreign scanner is registered on the simulator's own channel path, so it could be reached;
  // it has to be left out by what it is, not because it fails to open.
  platform::RegisterStillImageDevice(u"Another maker's scanner", u"usb\\vid_1234&pid_0001",
                                     platform::Utf8ToWide(Sim().Usb().Path()));
  CStidllLibrary stillImage;
  ASSERT_EQ(BindStillImageUnlessServer(stillImage), 0);
  std::vector<std::u16string> names, addresses, internalNames;
  FindUsbScanner(stillImage, names, addresses, internalNames);
  // The three lists run in step, one entry for each device. A USB device has an empty address and
  // is found again by its internal name.
  EXPECT_EQ(names, std::vector<std::u16string>{std::u16string(devicesim::testing::kUsbDeviceDescription)});
  EXPECT_EQ(addresses, std::vector<std::u16string>{u""});
  EXPECT_EQ(internalNames, std::vector<std::u16string>{deviceName_});

  platform::VersionInfo server;
  server.major = 6;
  server.minor = 3;
  server.productType = VER_NT_SERVER;
  ASSERT_TRUE(platform::SetVersionInfo(server));
  CStidllLibrary onServer;
  // On a server edition binding reports success but leaves the entry points null, so the result
  // alone does not say whether Still Image can be used.
  ASSERT_EQ(BindStillImageUnlessServer(onServer), 0);
  EXPECT_EQ(onServer.StiCreateInstanceW, nullptr);
  // Emptied first, so that a name found afterwards could only come from the search on the server.
  names.clear();
  FindUsbScanner(onServer, names, addresses, internalNames);
  EXPECT_TRUE(names.empty());
}

TEST(SearchDevicesTest, NamesAndAddressesOfTheDevicesFound) {
  devicesim::testing::DiscoveredDevices devices({{"Sales MFP", "3.20", "SALES"}, {"Print Room", "3.21", "PRINT"}});
  findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  CSearchAgentLibrary search;
  ASSERT_EQ(search.Bind(), 0);
  std::vector<std::u16string> names, addresses;
  SearchDevices(search, names, addresses, nullptr, devices.SearchPort());
  // Names and addresses correspond by position, in the order in which the devices were set up.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Sales MFP", u"Print Room"}));
  EXPECT_EQ(addresses, (std::vector<std::u16string>{u"127.0.0.2", u"127.0.0.3"}));
}

}  // namespace
}  // namespace pagemill
