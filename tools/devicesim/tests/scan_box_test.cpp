/*
 * Checks the simulated scan box from both sides: the commands a client posts to it and the state
 * file text it can be loaded from. Configure puts the sample box into the device state, Post wraps
 * a JOB document in a form, and the reply is compared with the text built by Answer. Changes made
 * by DELETE and RENAME are then read back from the device state. The state tests need no server;
 * they parse section text and look at the resulting folder tree or the error message.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim/scan_box.h"
#include "devicesim/state_file.h"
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

// The storage text goes into the document unescaped, so callers can pass whole elements or nothing
// at all.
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

  // The version travels as a form part beside the document, so a test can change it without
  // touching the JOB.
  testing::HttpReply Post(const std::string& command, const std::string& storage, const std::string& version = "2") {
    HttpCall call;
    call.url = HttpUrl("/ScanBox.cgi");
    call.body = MultipartBody({{"version", version, ""}, {"datafile", Job(command, storage), "text/xml"}});
    call.contentType = MultipartContentType();
    return Send(call);
  }
};

TEST_F(DevicesimScanBoxTest, ListsTheRootWithItsNameBeforeTheFolders) {
  // An empty STORAGE element names no folder and so means the root, the one listing here that
  // carries ROOTNAME.
  const auto reply = Post("LIST", "");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, Answer("<CODE>600</CODE><ROOTNAME>Box</ROOTNAME>"
                               "<FOLDER><ATTRIBUTE>00000005</ATTRIBUTE><FOLDERID>00000010</FOLDERID>"
                               "<FOLDERNAME>Open</FOLDERNAME></FOLDER>"
                               "<FOLDER><ATTRIBUTE>00000011</ATTRIBUTE><FOLDERID>0000002A</FOLDERID>"
                               "<FOLDERNAME>Locked</FOLDERNAME></FOLDER>"));
}

TEST_F(DevicesimScanBoxTest, ListsAProtectedFolderOnlyWithItsBoxPassword) {
  // A missing password and a wrong one get the same code, 807, while an id that matches no folder
  // gets 808.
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
  // Pages run from 1 to 3 here, so 0 and 4 are the nearest numbers outside the range. They get the
  // same 808 as an unknown file id.
  for (const char* storage : {"<FILEID>00000ABC</FILEID><PAGE>0</PAGE>", "<FILEID>00000ABC</FILEID><PAGE>4</PAGE>",
                              "<FILEID>00000FFF</FILEID><PAGE>1</PAGE>"})
    EXPECT_EQ(Post("GETIMAGEINFO", storage).body, Answer("<CODE>808</CODE>")) << storage;
  // A page number the device cannot read as decimal is refused, never taken as another page.
  for (const char* storage :
       {"<FILEID>00000ABC</FILEID><PAGE>A</PAGE>", "<FILEID>00000ABC</FILEID><PAGE>0000000C</PAGE>",
        "<FILEID>00000ABC</FILEID><PAGE></PAGE>"})
    EXPECT_EQ(Post("GETIMAGEINFO", storage).body, Answer("<CODE>809</CODE>")) << storage;
}

TEST_F(DevicesimScanBoxTest, DeletesOnlyWhatMayBeDeleted) {
  // The order matters: the first document exists but may not be deleted, the second goes, and
  // deleting it again gives 810 because its id is no longer found.
  EXPECT_EQ(Post("DELETE", "<FILEID>00000ABD</FILEID>").body, Answer("<CODE>811</CODE>"));
  EXPECT_EQ(Post("DELETE", "<FILEID>00000ABC</FILEID>").body, Answer("<CODE>600</CODE>"));
  EXPECT_EQ(Post("DELETE", "<FILEID>00000ABC</FILEID>").body, Answer("<CODE>810</CODE>"));
  GetDevice().Read([](const DeviceState& state) {
    // ASSERT_EQ leaves just this lambda, which is enough to keep the next line from indexing an
    // empty list.
    ASSERT_EQ(state.scanBox.folders[0].documents.size(), 1u);
    EXPECT_EQ(state.scanBox.folders[0].documents[0].name, "Kept");
  });
}

TEST_F(DevicesimScanBoxTest, RenamesFoldersAndDocumentsByTheirRules) {
  struct Case {
    const char* storage;
    int code;
  };
  // The cases run in order against one box, so later ones see earlier renames. FOLDERID carries a
  // file id when FILENAME is given. Document 77 needs its folder's password, yet folder 2B, listed
  // inside the same protected folder, is renamed without one. The 17-digit name is too long and an
  // empty one is refused as well, both with 809.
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
  // The document still being called Renamed shows that the later refused requests for it changed
  // nothing.
  GetDevice().Read([](const DeviceState& state) {
    EXPECT_EQ(state.scanBox.folders[0].name, "Folder");
    EXPECT_EQ(state.scanBox.folders[0].documents[0].name, "Renamed");
    EXPECT_EQ(state.scanBox.folders[1].documents[0].name, "Other");
  });
}

TEST_F(DevicesimScanBoxTest, RefusesCommandsWithoutVersionTwoOrOfAnotherType) {
  // A wrong version is refused with an HTTP error status, whereas an unknown command is answered
  // in the body with code 800.
  EXPECT_EQ(Post("LIST", "", "1").status, 400);
  EXPECT_EQ(Post("FORMAT", "").body, Answer("<CODE>800</CODE>"));
}

TEST_F(DevicesimScanBoxTest, LoadsAPageImageByFileIdAndPageNumber) {
  // Page images are fetched by a plain GET with a query, so failures show as status 404 and not as
  // a CODE in XML.
  const auto reply = Send({.method = "GET", .url = HttpUrl("/loadimg.cgi?FileID=00000ABC&PageNumber=3")});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.Header("Content-Type"), "image/jpeg");
  EXPECT_EQ(reply.body, "page3");
  for (const char* query : {"?FileID=00000ABC&PageNumber=4", "?FileID=00000ABC", "?PageNumber=1", ""})
    EXPECT_EQ(Send({.method = "GET", .url = HttpUrl(std::string("/loadimg.cgi") + query)}).status, 404) << query;
}

TEST(DevicesimScanBoxStateTest, ReadsTheBoxFromStateFileSections) {
  // Folder 2B comes before its parent 2A and page2 before page1, so the tree can be put together
  // only after all sections are read. Section ids, attributes and image bytes are hexadecimal,
  // while page counts are decimal.
  const ScanBox box = ParseStateFile(
                          "[scanbox]\nroot = Box\n"
                          "[folder 2B]\nname = Inner\nparent = 2A\n"
                          "[folder 2A]\nname = Locked\nattribute = 11\npassword = 1234\n"
                          "[document 77]\nfolder = 2B\nname = Secret\nformat = 2\npages = 5\n"
                          "page2 = 10 20 200 100 0001FF\npage1 = 1 2 3 4 4D4D\n")
                          .state.scanBox;
  EXPECT_EQ(box.rootName, "Box");
  ASSERT_EQ(box.folders.size(), 1u);
  // The file gives 11 in hexadecimal, which is the shown bit and the protected bit together.
  EXPECT_EQ(box.folders[0].attribute, kBoxShown | kBoxProtected);
  EXPECT_EQ(box.folders[0].password, "1234");
  ASSERT_EQ(box.folders[0].folders.size(), 1u);
  const BoxFolder& inner = box.folders[0].folders[0];
  // No attribute is given for this folder or its document, so these are the defaults; a document
  // may also be deleted.
  EXPECT_EQ(inner.attribute, kBoxShown | kBoxRenamable);
  ASSERT_EQ(inner.documents.size(), 1u);
  const BoxDocument& document = inner.documents[0];
  EXPECT_EQ(document.attribute, kBoxShown | kBoxDeletable | kBoxRenamable);
  EXPECT_EQ(document.imageFormat, 2);
  // The listed page count is independent of the images held: five are announced and two are
  // present.
  EXPECT_EQ(document.listedPages, 5);
  ASSERT_EQ(document.pages.size(), 2u);
  EXPECT_EQ(document.pages[0].bytes, "MM");
  // The length is needed because the first byte is zero; without it the expected string would be
  // empty.
  EXPECT_EQ(document.pages[1].bytes, std::string("\x00\x01\xFF", 3));
  EXPECT_EQ(document.pages[1].yDpi, 100);
}

TEST(DevicesimScanBoxStateTest, RefusesABadBoxNamingTheLine) {
  // Messages are matched as substrings. Errors found while reading a line name that line. Those
  // about the box as a whole do not, such as two folders that are each other's parent, or a page2
  // without page1, because they show only once everything is read. The three bad page1 rows have a
  // number missing, half a byte, and a digit that is not hexadecimal.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[scanbox x]\n", "line 1: [scanbox] takes no name"},
      {"[scanbox]\nname = x\n", "line 2: unknown scanbox key name"},
      {"[folder 0]\n", "line 1: [folder] needs a hexadecimal id other than 0"},
      {"[folder zz]\n", "line 1: [folder] needs a hexadecimal id other than 0"},
      {"[folder 1]\n[folder 1]\n", "line 2: folder 1 given twice"},
      {"[folder 1]\nattribute = x\n", "line 2: attribute must be hexadecimal"},
      {"[folder 1]\nparent = 2\n", "folder parents are missing or form a loop"},
      {"[folder 1]\nparent = 2\n[folder 2]\nparent = 1\n", "folder parents are missing or form a loop"},
      {"[document 5]\nname = x\n", "a document has no known folder"},
      {"[folder 1]\n[document 5]\nfolder = 1\nformat = x\n", "line 4: format must be a decimal number"},
      {"[folder 1]\n[document 5]\nfolder = 1\npages = -1\n", "line 4: pages must be a decimal number"},
      {"[folder 1]\n[document 5]\nfolder = 1\npage0 = 1 1 1 1 00\n", "line 4: page keys are page1 to page999"},
      {"[folder 1]\n[document 5]\nfolder = 1\npage1 = 1 1 1 00\n", "line 4: page1 must be: width"},
      {"[folder 1]\n[document 5]\nfolder = 1\npage1 = 1 1 1 1 0\n", "line 4: page1 must be: width"},
      {"[folder 1]\n[document 5]\nfolder = 1\npage1 = 1 1 1 1 0G\n", "line 4: page1 must be: width"},
      {"[folder 1]\n[document 5]\nfolder = 1\npage2 = 1 1 1 1 00\n", "numbered from 1 without gaps"},
      {"[folder 1]\n[document 5]\nfolder = 1\nsize = 3\n", "line 4: unknown document key size"},
  };
  for (const auto& c : cases) {
    try {
      ParseStateFile(c.text);
      // Reached only when the parser accepts the text, since a refusal jumps to the handler below.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const StateFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace devicesim
