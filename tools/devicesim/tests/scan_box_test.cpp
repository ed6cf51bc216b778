#include <gtest/gtest.h>

#include <string>

#include "devicesim/scan_box.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/sample_scan_box.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using testing::FormField;
using testing::HttpCall;
using testing::MultipartBody;
using testing::MultipartContentType;
using testing::Send;

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string Job(const std::string& command, const std::string& storage) {
  return std::string(kXmlHead) + "<JOB><COMMAND>" + command + "</COMMAND><TYPE>STORAGE</TYPE><PARAM><STORAGE>" +
         storage + "</STORAGE></PARAM></JOB>\r\n";
}

std::string Answer(const std::string& body) { return std::string(kXmlHead) + "<RESPONSE>" + body + "</RESPONSE>\r\n"; }

class DevicesimScanBoxTest : public testing::SimulatorFixture {
 protected:
  void Configure(Simulator& simulator) override {
    simulator.GetDevice().Update([](DeviceState& state) { state.scanBox = testing::SampleScanBox(); });
  }

  testing::HttpReply Post(const std::string& command, const std::string& storage, const std::string& version = "2") {
    HttpCall call;
    call.url = HttpUrl("/ScanBox.cgi");
    call.body = MultipartBody({{"version", version, ""}, {"datafile", Job(command, storage), "text/xml"}});
    call.contentType = MultipartContentType();
    return Send(call);
  }
};

TEST_F(DevicesimScanBoxTest, ListsTheRootWithItsNameBeforeTheFolders) {
  const auto reply = Post("LIST", "");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, Answer("<CODE>600</CODE><ROOTNAME>Box</ROOTNAME>"
                               "<FOLDER><ATTRIBUTE>00000005</ATTRIBUTE><FOLDERID>00000010</FOLDERID>"
                               "<FOLDERNAME>Open</FOLDERNAME></FOLDER>"
                               "<FOLDER><ATTRIBUTE>00000011</ATTRIBUTE><FOLDERID>0000002A</FOLDERID>"
                               "<FOLDERNAME>Locked</FOLDERNAME></FOLDER>"));
}

TEST_F(DevicesimScanBoxTest, ListsAProtectedFolderOnlyWithItsBoxPassword) {
  EXPECT_EQ(Post("LIST", "<FOLDERID>0000002A</FOLDERID>").body, Answer("<CODE>807</CODE>"));
  EXPECT_EQ(Post("LIST", "<PASSWORD>9999</PASSWORD><FOLDERID>0000002A</FOLDERID>").body, Answer("<CODE>807</CODE>"));
  EXPECT_EQ(Post("LIST", "<PASSWORD>1234</PASSWORD><FOLDERID>0000002A</FOLDERID>").body,
            Answer("<CODE>600</CODE>"
                   "<FOLDER><ATTRIBUTE>00000005</ATTRIBUTE><FOLDERID>0000002B</FOLDERID>"
                   "<FOLDERNAME>Inner</FOLDERNAME></FOLDER>"
                   "<FILE><ATTRIBUTE>00000007</ATTRIBUTE><FILEID>00000077</FILEID><FILENAME>Secret</FILENAME>"
                   "<TIMESTAMP>2011/06/30 17:05:09</TIMESTAMP><PAGES>1</PAGES><IMAGEFORMAT>0</IMAGEFORMAT></FILE>"));
  EXPECT_EQ(Post("LIST", "<FOLDERID>00000099</FOLDERID>").body, Answer("<CODE>808</CODE>"));
}

TEST_F(DevicesimScanBoxTest, AnswersImageInfoOfAPageNumberedFromOne) {
  EXPECT_EQ(Post("GETIMAGEINFO", "<FILEID>00000ABC</FILEID><PAGE>2</PAGE>").body,
            Answer("<CODE>600</CODE><XPIXEL>10</XPIXEL><YPIXEL>20</YPIXEL><XRESOLUTION>200</XRESOLUTION>"
                   "<YRESOLUTION>100</YRESOLUTION>"));
  for (const char* storage : {"<FILEID>00000ABC</FILEID><PAGE>0</PAGE>", "<FILEID>00000ABC</FILEID><PAGE>4</PAGE>",
                              "<FILEID>00000ABC</FILEID><PAGE>A</PAGE>", "<FILEID>00000FFF</FILEID><PAGE>1</PAGE>"})
    EXPECT_EQ(Post("GETIMAGEINFO", storage).body, Answer("<CODE>808</CODE>")) << storage;
}

TEST_F(DevicesimScanBoxTest, DeletesOnlyWhatMayBeDeleted) {
  EXPECT_EQ(Post("DELETE", "<FILEID>00000ABD</FILEID>").body, Answer("<CODE>811</CODE>"));
  EXPECT_EQ(Post("DELETE", "<FILEID>00000ABC</FILEID>").body, Answer("<CODE>600</CODE>"));
  EXPECT_EQ(Post("DELETE", "<FILEID>00000ABC</FILEID>").body, Answer("<CODE>810</CODE>"));
  GetDevice().Read([](const DeviceState& state) {
    ASSERT_EQ(state.scanBox.folders[0].documents.size(), 1u);
    EXPECT_EQ(state.scanBox.folders[0].documents[0].name, "Kept");
  });
}

TEST_F(DevicesimScanBoxTest, RenamesFoldersAndDocumentsByTheirRules) {
  struct Case {
    const char* storage;
    int code;
  };
  const Case cases[] = {
      {"<FOLDERID>00000ABC</FOLDERID><FILENAME>Renamed</FILENAME>", 600},  // a document by its file id
      {"<FOLDERID>00000010</FOLDERID><FOLDERNAME>Folder</FOLDERNAME>", 600},
      {"<FOLDERID>0000002A</FOLDERID><FOLDERNAME>Other</FOLDERNAME>", 811},  // not renamable
      {"<FOLDERID>0000002B</FOLDERID><FOLDERNAME>Other</FOLDERNAME>", 600},
      {"<FOLDERID>00000077</FOLDERID><FILENAME>Other</FILENAME>", 807},  // in a protected folder
      {"<FOLDERID>00000077</FOLDERID><FILENAME>Other</FILENAME><PASSWORD>1234</PASSWORD>", 600},
      {"<FOLDERID>00000ABC</FOLDERID><FILENAME>12345678901234567</FILENAME>", 809},
      {"<FOLDERID>00000ABC</FOLDERID><FILENAME></FILENAME>", 809},
      {"<FOLDERID>00000FFF</FOLDERID><FILENAME>X</FILENAME>", 810},
  };
  for (const Case& each : cases)
    EXPECT_EQ(Post("RENAME", each.storage).body, Answer("<CODE>" + std::to_string(each.code) + "</CODE>"))
        << each.storage;
  GetDevice().Read([](const DeviceState& state) {
    EXPECT_EQ(state.scanBox.folders[0].name, "Folder");
    EXPECT_EQ(state.scanBox.folders[0].documents[0].name, "Renamed");
    EXPECT_EQ(state.scanBox.folders[1].documents[0].name, "Other");
  });
}

TEST_F(DevicesimScanBoxTest, RefusesCommandsWithoutVersionTwoOrOfAnotherType) {
  EXPECT_EQ(Post("LIST", "", "1").status, 400);
  EXPECT_EQ(Post("FORMAT", "").body, Answer("<CODE>800</CODE>"));
}

TEST_F(DevicesimScanBoxTest, LoadsAPageImageByFileIdAndPageNumber) {
  const auto reply = Send({.method = "GET", .url = HttpUrl("/loadimg.cgi?FileID=00000ABC&PageNumber=3")});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.Header("Content-Type"), "image/jpeg");
  EXPECT_EQ(reply.body, "page3");
  for (const char* query : {"?FileID=00000ABC&PageNumber=4", "?FileID=00000ABC", "?PageNumber=1", ""})
    EXPECT_EQ(Send({.method = "GET", .url = HttpUrl(std::string("/loadimg.cgi") + query)}).status, 404) << query;
}

}  // namespace
}  // namespace devicesim
