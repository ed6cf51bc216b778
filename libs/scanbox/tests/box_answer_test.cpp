// The reader of the scan box answers over replies parsed by the XML command library as they come
// off the wire: what each element is read as, which entry it belongs to, where CODE and the
// host's bound end the walk, and the values stored into records of either text width.
#include "scanbox/box_answer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parsed_answer.h"
#include "platform_testing/ansi_code_page.h"

namespace scanbox {
namespace {

using scanbox_testing::Api;
using Command = scanbox_testing::ParsedAnswer;

// The reply's body parsed as it would come off the wire.
Command Answer(const std::string& body) {
  Command command = scanbox_testing::ParseAnswer("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RESPONSE>" + body +
                                                 "</RESPONSE>\r\n");
  // EXPECT rather than ASSERT, as a function that returns a value cannot use ASSERT; after a
  // failure the caller gets a null command.
  EXPECT_TRUE(command) << body;
  return command;
}

// Every call of the visitor as a line: "code 600", "entry 0", "value TAG@ENTRY=NUMBER|TEXT".
struct Trace {
  // By default no bound applies and no code is refused: a CODE without a number is an empty
  // optional, which differs from -1 and so passes. The callbacks hold a pointer to this Trace,
  // which must stay in place while the visitor is used.
  BoxAnswerVisitor Visitor(std::size_t maxEntries = SIZE_MAX, int refused = -1) {
    return {.code =
                [this, refused](std::optional<int> code) {
                  lines.push_back(code ? "code " + std::to_string(*code) : "code none");
                  return code != refused;
                },
            .entry = [this](int entry) { lines.push_back("entry " + std::to_string(entry)); },
            .value =
                [this](const BoxValue& value) {
                  // Number and text are both written, so a line also shows that a text element
                  // leaves the number 0 and a numeric one leaves the text empty.
                  lines.push_back("value " + std::string(ScanBoxElementNames[value.tag]) + "@" +
                                  std::to_string(value.entry) + "=" + std::to_string(value.number) + "|" +
                                  std::string(value.text));
                },
            .maxEntries = maxEntries};
  }
  std::vector<std::string> lines;
};

// Folders and files share one count of entries, starting at 0, and what comes before the first
// belongs to the root as entry -1. SUBJECT leaves no line at all, and XPIXEL still goes to entry 1
// although its FILE element is already closed.
TEST(BoxAnswerTest, ReadsEachElementByTheTableForTheEntryItFollows) {
  // The numbers are chosen to tell the bases apart: ATTRIBUTE 11 must become 17 and DATASIZE 10
  // must become 16, while PAGES 12 stays 12. The FILEID ABC is 10*256 + 11*16 + 12 = 2748.
  const Command answer = Answer(
      "<CODE>600</CODE><ATTRIBUTE>11</ATTRIBUTE><FOLDERNAME>Top</FOLDERNAME>"
      "<FOLDER><FOLDERID>0000002A</FOLDERID><FOLDERNAME>Locked</FOLDERNAME></FOLDER>"
      "<ROOTNAME>Box</ROOTNAME><SUBJECT>not kept</SUBJECT>"
      "<FILE><FILEID>00000ABC</FILEID><FILENAME>Scan</FILENAME><TIMESTAMP>2011/06/30 17:05:09</TIMESTAMP>"
      "<PAGES>12</PAGES><IMAGEFORMAT>1</IMAGEFORMAT><ATTRIBUTE>zz</ATTRIBUTE></FILE>"
      "<XPIXEL>4961</XPIXEL><YRESOLUTION>x</YRESOLUTION><DATASIZE>10</DATASIZE>");
  Trace trace;
  EXPECT_TRUE(ReadBoxAnswer(Api(), answer.get(), trace.Visitor()));
  EXPECT_EQ(trace.lines, (std::vector<std::string>{
                             "code 600",
                             "value ATTRIBUTE@-1=17|",  // hexadecimal
                             "value FOLDERNAME@-1=0|Top",
                             "entry 0",
                             "value FOLDERID@0=42|",
                             "value FOLDERNAME@0=0|Locked",
                             "value ROOTNAME@-1=0|Box",  // the root's, wherever it stands
                             "entry 1",
                             "value FILEID@1=2748|",
                             "value FILENAME@1=0|Scan",
                             "value TIMESTAMP@1=0|2011/06/30 17:05:09",
                             "value PAGES@1=12|",  // decimal
                             "value IMAGEFORMAT@1=1|",
                             "value ATTRIBUTE@1=0|",  // no number reads as 0
                             "value XPIXEL@1=4961|",
                             "value YRESOLUTION@1=0|",
                             "value DATASIZE@1=16|",
                         }));

  // A null command counts as an answer with nothing in it: the read succeeds and no callback runs.
  Trace none;
  EXPECT_TRUE(ReadBoxAnswer(Api(), nullptr, none.Visitor()));
  EXPECT_TRUE(none.lines.empty());
  // A visitor without parts walks to the end.
  EXPECT_TRUE(ReadBoxAnswer(Api(), answer.get(), {}));
}

// The two ways to stop differ in their result: a refused code makes the read return false, whereas
// reaching the bound ends it early but still returns true.
TEST(BoxAnswerTest, ACodeTheHostRefusesOrTheHostsBoundEndsTheWalk) {
  // With a bound of 2 the third FOLDER ends the walk, so neither its FOLDERID nor the refused 807
  // behind it is seen. With a bound of 0 the first FOLDER already does, and the trace stays empty.
  // The code 6OO is spelled with letters, so it arrives as no number.
  const struct {
    const char* body;
    std::size_t maxEntries;
    int refused;
    bool read;
    std::vector<std::string> lines;
  } cases[] = {
      {"<CODE>807</CODE><FOLDER/><CODE>600</CODE>", SIZE_MAX, 807, false, {"code 807"}},
      {"<FOLDER/><CODE>807</CODE><FOLDER/>", SIZE_MAX, 807, false, {"entry 0", "code 807"}},
      {"<CODE>6OO</CODE><PAGES>1</PAGES>", SIZE_MAX, -1, true, {"code none", "value PAGES@-1=1|"}},
      {"<CODE>603</CODE><CODE>600</CODE>", SIZE_MAX, 807, true, {"code 603", "code 600"}},
      {"<FOLDER/><FILE/><FOLDER><FOLDERID>3</FOLDERID></FOLDER><CODE>807</CODE>", 2, 807, true, {"entry 0", "entry 1"}},
      {"<FOLDER/><FOLDERID>1</FOLDERID><FOLDER/>", 0, -1, true, {}},
  };
  for (const auto& each : cases) {
    const Command answer = Answer(each.body);
    Trace trace;
    // The body is printed on a failure, since it is what identifies the case.
    EXPECT_EQ(ReadBoxAnswer(Api(), answer.get(), trace.Visitor(each.maxEntries, each.refused)), each.read) << each.body;
    EXPECT_EQ(trace.lines, each.lines) << each.body;
  }
}

// Records of the hosts' two kinds: texts of bytes with the root named `name`, and UTF-16 texts.
struct NarrowFolder {
  // Holds only some of the values in the answer; the test stores all of them into it, so a value
  // without a matching field has to be accepted.
  DWORD folderId = 0;
  char name[17] = {};
  DWORD attribute = 0;
};
// Each text array has one place for the terminator: names keep 16 characters and the timestamp 24.
struct WideDocument {
  DWORD attribute = 0;
  DWORD folderId = 0;
  WCHAR folderName[17] = {};
  DWORD fileId = 0;
  WCHAR fileName[17] = {};
  WCHAR timestamp[25] = {};
  DWORD pages = 0;
  DWORD imageFormat = 0;
};
// This record and the next differ in the spelling of their fields and in DWORD against int, and
// both must be filled alike.
struct PageInCapitals {
  DWORD XPIXEL = 0, YPIXEL = 0, XRESOLUTION = 0, YRESOLUTION = 0;
};
struct Page {
  int xPixel = 0, yPixel = 0, xResolution = 0, yResolution = 0;
};

// One walk feeds four records of different shape, so each value is tried against fields that are
// present, absent, narrow or wide. The answer opens no entry, and the visitor has only its value
// part.
TEST(BoxAnswerTest, StoresEachValueInTheFieldOfItsNameCutToFit) {
  // Fixes the code page for the length of the test, so that the accented name does not depend on
  // the machine's setting; in 1252 the letter is a single byte.
  const platform_testing::ScopedAnsiCodePage westernEurope(1252);
  // The bytes C3 A9 are the UTF-8 form of é, as the XML declaration promises. FOLDERNAME has 19
  // letters and TIMESTAMP 28 characters, so both are too long for their fields.
  const Command answer = Answer(
      "<ROOTNAME>Caf\xC3\xA9</ROOTNAME><FOLDERID>2A</FOLDERID><FILEID>ABC</FILEID><PAGES>7</PAGES>"
      "<FOLDERNAME>ABCDEFGHIJKLMNOPQRS</FOLDERNAME><FILENAME>Caf\xC3\xA9</FILENAME>"
      "<TIMESTAMP>2011/06/30 17:05:09 and more</TIMESTAMP><IMAGEFORMAT>1</IMAGEFORMAT><ATTRIBUTE>10</ATTRIBUTE>"
      "<XPIXEL>10</XPIXEL><YPIXEL>20</YPIXEL><XRESOLUTION>200</XRESOLUTION><YRESOLUTION>100</YRESOLUTION>");
  NarrowFolder folder;
  WideDocument document;
  PageInCapitals capitals;
  Page page;
  // ASSERT, because the checks below mean nothing if the walk failed.
  ASSERT_TRUE(ReadBoxAnswer(Api(), answer.get(), {.value = [&](const BoxValue& value) {
                              StoreBoxValue(folder, value);
                              StoreBoxValue(document, value);
                              StoreBoxValue(capitals, value);
                              StoreBoxValue(page, value);
                            }}));
  EXPECT_EQ(folder.folderId, 0x2Au);
  EXPECT_STREQ(folder.name, "ABCDEFGHIJKLMNOP");  // the last name, cut to 16 bytes
  EXPECT_EQ(folder.attribute, 0x10u);
  EXPECT_EQ(document.fileId, 0xABCu);
  EXPECT_EQ(document.pages, 7u);
  EXPECT_EQ(document.imageFormat, 1u);
  EXPECT_EQ(std::u16string(document.folderName), u"ABCDEFGHIJKLMNOP");
  EXPECT_EQ(std::u16string(document.fileName), u"Café");  // from the ANSI code page
  // The 19 characters of date and time and the five of " and " fill the 24 places.
  EXPECT_EQ(std::u16string(document.timestamp), u"2011/06/30 17:05:09 and ");
  EXPECT_EQ((std::vector<DWORD>{capitals.XPIXEL, capitals.YPIXEL, capitals.XRESOLUTION, capitals.YRESOLUTION}),
            (std::vector<DWORD>{10, 20, 200, 100}));
  EXPECT_EQ((std::vector<int>{page.xPixel, page.yPixel, page.xResolution, page.yResolution}),
            (std::vector<int>{10, 20, 200, 100}));
}

}  // namespace
}  // namespace scanbox
