/*
 * Drives the scan box functions against a simulated device over HTTP, and against a fixed reply
 * where a test needs an answer of an exact shape. Most tests take the same path: call a function
 * through a transport, compare what it returned or filled in, then fetch the request from the
 * simulator's log and compare its parts with the expected job. Refusals show up in boxes_, the
 * message box texts, which pile up in call order within a test. The simulated box keeps its state
 * between calls, so the order of renames and deletes matters.
 */
#include "twain_datasource/scan_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devicesim/multipart.h"
#include "devicesim_testing/request_passwords.h"
#include "devicesim_testing/sample_scan_box.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "reply_transport.h"
#include "sample_box_fixture.h"
#include "twain_datasource/pending_error.h"
#include "twain_datasource/source_kind.h"

namespace tavds {
// Makes this test program a network source, for which ReportPendingError accepts 600 alone. The
// USB tests define the same name for the other transport.
const SourceKind kSourceKind{Transport::Network, "SOFTWARE\\Tervane\\%s\\TWAIN\\Network"};
}  // namespace tavds

namespace tavds {
namespace {

// Compared byte for byte as the start of the datafile part, so the line end belongs to it.
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Adds the transport to the simulator's own port and the helpers that compare a logged request
// with an expected one.
class ScanBoxHttp : public twain_testing::SampleBoxFixture {
 protected:
  HttpBoxTransport Device() { return HttpBoxTransport("127.0.0.1", HttpPort()); }

  // The parts of the last request to /ScanBox.cgi, "name=content" each, passwords as the device
  // reads them.
  std::vector<std::string> LastParts() {
    const auto requests = Log().ForPath("/ScanBox.cgi");
    // Without a request, or with a body that does not parse, the list is empty. Tests that index
    // [1] count on both parts, version and datafile, being there.
    if (requests.empty()) return {};
    const auto boundary = devicesim::MultipartBoundary(requests.back().Header("Content-Type"));
    std::string error;
    const auto parts = devicesim::ParseMultipart(requests.back().body, boundary.value_or(""), error);
    std::vector<std::string> texts;
    for (const auto& part : parts.value_or(std::vector<devicesim::FormPart>{}))
      texts.push_back(part.name + "=" + devicesim::testing::WithPasswordsUnscrambled(requests.back(), part.content));
    return texts;
  }

  // Builds the expected datafile part. The storage text goes in as raw XML, so callers must give
  // the elements in the order in which they are sent.
  static std::string Job(const std::string& command, const std::string& storage) {
    return std::string("datafile=") + kXmlHead + "<JOB><COMMAND>" + command +
           "</COMMAND><TYPE>STORAGE</TYPE><PARAM><STORAGE>" + storage + "</STORAGE></PARAM></JOB>\r\n";
  }
};

// Starts with one entry named after the address. The listing renames that entry to the root's own
// name and appends the folders behind it: one root and two folders make three.
TEST_F(ScanBoxHttp, ListsTheRootAndAProtectedFolderWithItsPassword) {
  auto device = Device();
  std::vector<ScanBoxFolderEntry> folders(1);
  std::snprintf(folders[0].name, sizeof folders[0].name, "127.0.0.1");
  ASSERT_TRUE(ListScanBox(device, folders));
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_STREQ(folders[0].name, "Box");
  EXPECT_EQ(folders[2].folderId, 0x2Au);
  EXPECT_STREQ(folders[2].name, "Locked");
  EXPECT_EQ(folders[2].attribute, kEntryShown | kEntryProtected);
  EXPECT_EQ(LastParts(), (std::vector<std::string>{"version=2", Job("LIST", "")}));

  std::vector<ScanBoxDocumentEntry> entries;
  ASSERT_TRUE(ListBoxFolder(device, folders[2], "1234", entries));
  // The password precedes the folder id, and the id travels as eight hex digits: 0x2A becomes
  // 0000002A.
  EXPECT_EQ(LastParts(), (std::vector<std::string>{
                             "version=2", Job("LIST", "<PASSWORD>1234</PASSWORD><FOLDERID>0000002A</FOLDERID>")}));
  ASSERT_EQ(entries.size(), 2u);
  // Subfolders and documents share one list; here the subfolder has a fileId of 0.
  EXPECT_EQ(entries[0].folderId, 0x2Bu);
  EXPECT_STREQ(entries[0].folderName, "Inner");
  EXPECT_EQ(entries[0].fileId, 0u);
  EXPECT_EQ(entries[1].fileId, 0x77u);
  EXPECT_STREQ(entries[1].fileName, "Secret");
  EXPECT_STREQ(entries[1].timestamp, "2011/06/30 17:05:09");
  EXPECT_EQ(entries[1].pages, 1u);
  EXPECT_EQ(entries[1].imageFormat, 0u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScanBoxHttp, AWrongBoxPasswordIsReportedAndListsNothing) {
  auto device = Device();
  const ScanBoxFolderEntry locked{nullptr, 0x2A, "Locked", kEntryShown | kEntryProtected};
  // Three stale entries, so that the empty list below proves that a refusal clears what the caller
  // passed in.
  std::vector<ScanBoxDocumentEntry> entries(3);
  EXPECT_FALSE(ListBoxFolder(device, locked, "9999", entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(boxes_, std::vector<std::string>{"Authentication failed. (Error Code: 807)"});
  EXPECT_EQ(PendingError(), kNoPendingError);
}

// The network source accepts only 600; download failures all read as 339; other codes fail
// silently.
TEST_F(ScanBoxHttp, ReportsEachPendingCodeByItsTable) {
  const struct {
    int code;
    bool accepted;
    const char* text;  // empty: no box
  } cases[] = {
      {600, true, ""},
      {601, false, ""},
      {603, false, ""},
      {kNoPendingError, false, ""},
      {kPendingCancelled, false, ""},
      {80, false, "The scanner parameter is invalid."},
      {323, false, "Memory unavailable."},
      {330, false, ""},
      {333, false, "Unable to download the file."},
      {338, false, "Unable to download the file."},
      {30006, false, "Unable to download the file."},
      {342, false, "No document stored."},
      {806, false, ""},
      {808, false, "This file does not exist. (Error Code: 808)"},
      {809, false, "Invalid string. (Error Code: 809)"},
      {812, false, ""},
  };
  // Each row sets a code and reports it once. The report gives its verdict, shows at most one box
  // and resets the code whatever the outcome: 806 returns false without a box, 808 returns false
  // with one.
  for (const auto& each : cases) {
    boxes_.clear();
    SetPendingError(each.code);
    EXPECT_EQ(ReportPendingError(), each.accepted) << each.code;
    EXPECT_EQ(PendingError(), kNoPendingError);
    EXPECT_EQ(boxes_, *each.text ? std::vector<std::string>{each.text} : std::vector<std::string>{}) << each.code;
  }
}

// Both answers put ATTRIBUTE 3 before the first entry. The root listing stores it in folders[0],
// while a folder listing drops it, so the document's attribute stays 0 and the early FILEID 5
// gives way to 6.
TEST(ScanBoxAnswer, ElementsBeforeTheFirstEntryBelongToTheRootOrAreIgnored) {
  const std::string head = std::string(kXmlHead) + "<RESPONSE><CODE>600</CODE><ATTRIBUTE>3</ATTRIBUTE>";
  ReplyTransport root(head + "<FOLDERNAME>Top</FOLDERNAME><FOLDER><FOLDERID>A</FOLDERID></FOLDER></RESPONSE>");
  std::vector<ScanBoxFolderEntry> folders(1);
  ASSERT_TRUE(ListScanBox(root, folders));
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].attribute, 3u);
  EXPECT_STREQ(folders[0].name, "Top");
  EXPECT_EQ(folders[1].folderId, 0xAu);

  ReplyTransport folder(head + "<FILEID>5</FILEID><FILE><FILEID>6</FILEID></FILE></RESPONSE>");
  std::vector<ScanBoxDocumentEntry> entries;
  ASSERT_TRUE(ListBoxFolder(folder, ScanBoxFolderEntry{nullptr, 1, "F", kEntryShown}, nullptr, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fileId, 6u);
  EXPECT_EQ(entries[0].attribute, 0u);

  // entries still holds the document from the previous answer, so this also shows that an accepted
  // answer without entries empties the list.
  ReplyTransport empty(std::string(kXmlHead) + "<RESPONSE><CODE>600</CODE></RESPONSE>");
  EXPECT_TRUE(ListBoxFolder(empty, ScanBoxFolderEntry{nullptr, 1, "F", kEntryShown}, nullptr, entries));
  EXPECT_TRUE(entries.empty());
}

// The ids run from 1 to 130 in order, so a last id of 128 shows that the first 128 folders are
// kept and the surplus is dropped without failing the call.
TEST_F(ScanBoxHttp, TheRootKeepsAtMost128Folders) {
  GetDevice().Update([](devicesim::DeviceState& state) {
    state.scanBox.folders.resize(130);
    for (std::size_t i = 0; i < 130; ++i) state.scanBox.folders[i].folderId = static_cast<std::uint32_t>(i + 1);
  });
  auto device = Device();
  std::vector<ScanBoxFolderEntry> folders(1);
  EXPECT_TRUE(ListScanBox(device, folders));
  ASSERT_EQ(folders.size(), 1u + kMaxBoxFolders);
  EXPECT_EQ(folders.back().folderId, 128u);
}

// The steps build on each other: 0xABC must be read and renamed before it is deleted, and the last
// rename fails because it is gone.
TEST_F(ScanBoxHttp, ImageInfoDeleteAndRename) {
  auto device = Device();
  BoxPageInfo info;
  ASSERT_TRUE(GetBoxImageInfo(device, 0xABC, 2, info));
  EXPECT_EQ(LastParts()[1], Job("GETIMAGEINFO", "<FILEID>00000ABC</FILEID><PAGE>2</PAGE>"));
  EXPECT_EQ((std::vector<int>{info.xPixel, info.yPixel, info.xResolution, info.yResolution}),
            (std::vector<int>{10, 20, 200, 100}));

  // A document's id also goes out as FOLDERID here. With a null password no PASSWORD element is
  // sent; the protected entry below gets one after its name.
  ASSERT_TRUE(RenameBoxEntry(device, 0xABC, "New", true, kEntryShown, nullptr));
  EXPECT_EQ(LastParts()[1], Job("RENAME", "<FOLDERID>00000ABC</FOLDERID><FILENAME>New</FILENAME>"));
  ASSERT_TRUE(RenameBoxEntry(device, 0x77, "Hidden", true, kEntryProtected, "1234"));
  EXPECT_EQ(LastParts()[1],
            Job("RENAME", "<FOLDERID>00000077</FOLDERID><FILENAME>Hidden</FILENAME><PASSWORD>1234</PASSWORD>"));

  EXPECT_FALSE(DeleteBoxDocument(device, 0xABD));
  ASSERT_TRUE(DeleteBoxDocument(device, 0xABC));
  EXPECT_EQ(LastParts()[1], Job("DELETE", "<FILEID>00000ABC</FILEID>"));
  EXPECT_FALSE(RenameBoxEntry(device, 0xABC, "Gone", true, kEntryShown, nullptr));
  // One box for each of the two refused calls, in call order; the successful ones add none.
  EXPECT_EQ(boxes_, (std::vector<std::string>{"The specified file cannot be deleted. (Error Code: 811)",
                                              "The specified file does not exist. (Error Code: 810)"}));
}

TEST_F(ScanBoxHttp, LoadsAPageIntoItsFile) {
  const auto page = platform_testing::CurrentRoot() / "page.jpg";
  ASSERT_TRUE(LoadImageRequest("127.0.0.1", HttpPort(), 0xABC, 3, page.string()));
  const auto requests = Log().ForPath("/loadimg.cgi");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The file id is eight hex digits as in the jobs, the page number plain decimal.
  EXPECT_EQ(requests[0].target, "/loadimg.cgi?FileID=00000ABC&PageNumber=3");
  std::ostringstream bytes;
  bytes << std::ifstream(page, std::ios::binary).rdbuf();
  EXPECT_EQ(bytes.str(), "page3");

  // A page that cannot be fetched gives the general download text, without an error code.
  EXPECT_FALSE(LoadImageRequest("127.0.0.1", HttpPort(), 0xABC, 4, page.string()));
  EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to download the file."});
}

TEST_F(ScanBoxHttp, AnUnreachableDeviceIsReportedAndAnEmptyAddressIsSilent) {
  // Nothing is expected to listen on port 1, so the connection itself fails.
  HttpBoxTransport nowhere("127.0.0.1", 1);
  std::vector<ScanBoxFolderEntry> folders(1);
  EXPECT_FALSE(ListScanBox(nowhere, folders));
  EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to connect to the scanner."});
  HttpBoxTransport noAddress("", HttpPort());
  EXPECT_FALSE(ListScanBox(noAddress, folders));
  EXPECT_FALSE(LoadImageRequest("", HttpPort(), 0xABC, 1, (platform_testing::CurrentRoot() / "p").string()));
  // Still the one box from the failed connection: neither call with an empty address added
  // another.
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace tavds
