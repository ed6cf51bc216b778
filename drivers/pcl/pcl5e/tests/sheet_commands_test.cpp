// kodo5e's job and sheet framing: the one-sided Letter job of one page written in the order a page
// start, page end and job end write it, read back by the independent job reader; the sheet set-up
// and sheet end by the job's settings; failed writes.
#include "kodo5e/sheet_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kodo5e/page_frame.h"
#include "pclcommon/layout_spool.h"
#include "pclread/job_reader.h"
#include "job_fixture.h"

namespace {

using kodo5e_testing::Buffered;
using kodo5e_testing::Letter;

using Lines = std::vector<std::string>;
using pcl::PclDevmode;

TEST(SheetCommands, TheOneSidedLetterJobReadsBackCommandForCommand) {
  // One devmode and one channel go through the whole sequence. The calls depend on what earlier
  // ones left in d: WritePclJobEnd writes its closing lines for a job marked open in pjlJobOpen,
  // so it must get the same d as the job start.
  PclDevmode d = Letter();
  pcl::PclChannel channel{};
  kodo5e::AnnouncedPaper paper;
  bool backSide = false;
  char registration[64];
  ASSERT_TRUE(kodo5e::WritePclJobStart(channel, d, u"Letter", 600, 0, false, paper));
  ASSERT_TRUE(kodo5e::WriteSheetSetup(channel, d, paper, 0, backSide));
  ASSERT_TRUE(kodo5e::WriteOrientation(channel, d, 1));
  ASSERT_TRUE(kodo5e::WritePageMargins(channel));
  // The two distances are given in dots at 600 to the inch and written in units of 1/720 inch, cut
  // to whole numbers: 8 x 720 / 600 = 9.6 becomes 9U, and 50 x 720 / 600 becomes 60Z. The return
  // value is the number of bytes to send.
  const int length = kodo5e::RegistrationCommand(registration, sizeof registration, 8, 50, 600);
  ASSERT_TRUE(pcl::WriteDeviceBytes(&channel, registration, DWORD(length)));
  // Everything from ESC %0B to ESC %0A in the listing comes from this one string, so a change to
  // it shows up there.
  ASSERT_TRUE(pcl::WriteDeviceString(&channel, kodo5e::kHpgl2Initialisation));
  ASSERT_TRUE(kodo5e::WriteSheetEnd(channel, d, 1, true));
  ASSERT_TRUE(kodo5e::WritePclJobEnd(channel, d));
  const std::string job = Buffered(channel);
  // The whole job must still be in the channel's buffer here, because the listing is built from
  // that and compared from the first UEL to the last.
  const pclread::JobListing listing = pclread::ReadJob(std::vector<std::uint8_t>(job.begin(), job.end()));
  EXPECT_EQ(listing.lines, (Lines{"UEL",
                                  "@PJL COMMENT",
                                  "@PJL JOB NAME = \"Letter\"",
                                  "@PJL SET DUPLEX = OFF",
                                  "@PJL SET BINDING = LONGEDGE",
                                  "@PJL SET FRONTGUTTER = 0",
                                  "@PJL SET FINISH = NONE",
                                  "@PJL SET ECONOMODE = OFF",
                                  "@PJL SET OUTBIN = UPPER",
                                  "@PJL SET PAPER = LETTER",
                                  "@PJL SET RESOLUTION = 600",
                                  "@PJL SET INTRAY =AUTO",
                                  "@PJL SET COPIES = 1",
                                  "@PJL SET MEDIATYPE = PLAIN",
                                  "@PJL SET CRISSCROSS = OFF",
                                  "@PJL SET SHIFT = OFF",
                                  "@PJL ENTER LANGUAGE=PCL",
                                  "ESC E",
                                  "ESC *l1R",
                                  "ESC *t600R",
                                  "ESC &u600D",
                                  "ESC *r0F",
                                  "ESC &l2A",
                                  "ESC &l7H",
                                  "ESC &n6W data=6",
                                  "ESC &l0O",
                                  "ESC &b1M",
                                  "ESC &l1E",
                                  "ESC &a1L",
                                  "ESC &l9U",
                                  "ESC &l60Z",
                                  "ESC %0B",
                                  "IN",
                                  "WU 0",
                                  "PW 0,0",
                                  "PW 0,1",
                                  "SP 1",
                                  "TD 1",
                                  "LO 21",
                                  "TR 0",
                                  "CF",
                                  "ESC %0A",
                                  "ESC &l1X",
                                  "text \"\\x0C\"",
                                  "UEL",
                                  "@PJL EOJ",
                                  "UEL"}));
  // The listing gives just the length of the ESC &n data, so its content is looked up in the raw
  // bytes: the letter d and then the five of Plain make the 6.
  EXPECT_NE(job.find("\x1B&n6WdPlain"), std::string::npos);
}

struct SetupCase {
  const char* name;
  std::function<void(PclDevmode&)> set;
  int pageCount;
  std::string bytes;
  // The flag goes into each call as true, so the default means "left alone"; a case that expects
  // it cleared has to say false.
  bool backSideAfter = true;
};

TEST(SheetCommands, SheetSetupFollowsSidesCoversAndPaperChanges) {
  // The bytes are compared exactly, so the order of the commands counts as well: page size,
  // source, medium, side, then the S command for one or two sides, each left out where it does not
  // apply.
  const SetupCase cases[] = {
      {"one-sided", [](PclDevmode& d) { d.pub.dmDefaultSource = 259; }, 3, "\x1B&l2A\x1B&l1H\x1B&n6WdPlain"},
      {"two-sided first sheet of a one-sided cover from tray 2",
       [](PclDevmode& d) {
         // Page count 0 with a one-sided cover: the source comes from the cover's own index, 3
         // giving 4H, and the sheet ends up one-sided through 0S although duplexMode is 2. The 13
         // counts the letter d and the twelve letters of Transparency.
         d.duplexMode = 2, d.coverPage = d.coverSimplex = 1, d.coverSourceIndex = 3, d.mediaType = 1;
       },
       0, "\x1B&l2A\x1B&l4H\x1B&n13WdTransparency\x1B&l0S"},
      {"two-sided later sheet", [](PclDevmode& d) { d.duplexMode = 2; }, 2, ""},
      {"changed paper clears the back side",
       [](PclDevmode& d) {
         // A later two-sided sheet normally writes nothing, as the case before shows. The paper
         // change makes size and source go out again and resets the back-side flag, so that the
         // new paper starts on a front side. Source 263 gives 10H here with largeTrayInstalled
         // set.
         d.duplexMode = 3, d.paperChanged = 1, d.pub.dmDefaultSource = 263, d.largeTrayInstalled = 1;
       },
       3, "\x1B&l2A\x1B&l10H", false},
      {"after the cover: back to the tray, a front side, long edge",
       [](PclDevmode& d) {
         // Page count 1 is the first sheet after the cover. The cover left the printer one-sided
         // and on its own tray, so source and sides are set again, with 1G choosing the front in
         // between. The page size has not changed and is not repeated.
         d.duplexMode = 2, d.coverPage = d.coverSimplex = 1, d.pub.dmDefaultSource = 261, d.tray3Installed = 1;
       },
       1, "\x1B&l5H\x1B&a1G\x1B&l1S"},
      {"after the cover, short edge",
       [](PclDevmode& d) { d.duplexMode = 3, d.coverPage = d.coverSimplex = 1, d.bindingEdge = 0; }, 1,
       "\x1B&l7H\x1B&a1G\x1B&l2S"},
      {"a tray not installed is automatic", [](PclDevmode& d) { d.pub.dmDefaultSource = 262; }, 0,
       "\x1B&l2A\x1B&l7H\x1B&n6WdPlain"},
      {"custom size: no page size", [](PclDevmode& d) { d.mediaType = 7; }, 0, "\x1B&l7H"},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh devmode for each case keeps one case's settings out of the next.
    PclDevmode d = Letter();
    c.set(d);
    kodo5e::AnnouncedPaper paper{1, 0, 0};
    // The case is recognised by its text, so renaming it in the table means changing it here too;
    // otherwise it would run with the ordinary paper {1, 0, 0}. Dimensions other than zero are
    // what leaves out the page size command.
    if (c.name == std::string("custom size: no page size")) paper = {1, 210, 297};
    pcl::PclChannel channel{};
    bool backSide = true;
    ASSERT_TRUE(kodo5e::WriteSheetSetup(channel, d, paper, c.pageCount, backSide));
    EXPECT_EQ(Buffered(channel), c.bytes);
    EXPECT_EQ(backSide, c.backSideAfter);
  }
}

TEST(SheetCommands, SheetEndsCountCopiesAndBlankTheCoversBack) {
  // The X command takes dmCopies as it stands, with 0 and 1000 passed through unchanged, except
  // when the printer collates: then 5 copies still give 1X. A second form feed ejects the blank
  // back, which needs a cover page that is not one-sided, a two-sided job and page count 1; the
  // last three cases change one of these at a time.
  struct Case {
    const char* name;
    std::function<void(PclDevmode&)> set;
    int pageCount;
    std::string bytes;
  } cases[] = {
      {"one copy", [](PclDevmode&) {}, 1, "\x1B&l1X\f"},
      {"copies 0 uncollated", [](PclDevmode& d) { d.pub.dmCopies = 0; }, 1, "\x1B&l0X\f"},
      {"copies 1000 uncollated", [](PclDevmode& d) { d.pub.dmCopies = 1000; }, 1, "\x1B&l1000X\f"},
      {"collated copies", [](PclDevmode& d) { d.pub.dmCopies = 5, d.printerCollate = 1; }, 1, "\x1B&l1X\f"},
      {"a two-sided cover's back stays blank", [](PclDevmode& d) { d.coverPage = 1, d.duplexMode = 2; }, 1,
       "\x1B&l1X\f\f"},
      {"a one-sided cover", [](PclDevmode& d) { d.coverPage = d.coverSimplex = 1, d.duplexMode = 2; }, 1, "\x1B&l1X\f"},
      {"not the cover", [](PclDevmode& d) { d.coverPage = 1, d.duplexMode = 2; }, 2, "\x1B&l1X\f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PclDevmode d = Letter();
    c.set(d);
    pcl::PclChannel channel{};
    ASSERT_TRUE(kodo5e::WriteSheetEnd(channel, d, c.pageCount, true));
    EXPECT_EQ(Buffered(channel), c.bytes);
  }
}

TEST(SheetCommands, FailedWritesAreReportedAndAnUnopenedJobHasNoEnd) {
  PclDevmode d = Letter();
  pcl::PclChannel lost{};
  lost.bookletPrint = TRUE;  // the layout route without its spool loses every write
  kodo5e::AnnouncedPaper paper;
  bool backSide = false;
  EXPECT_FALSE(kodo5e::WritePclJobStart(lost, d, nullptr, 600, 0, false, paper));
  // The stage is set even though the write failed, so layoutOp tells which part was being sent,
  // not that it arrived.
  EXPECT_EQ(lost.layoutOp, pcl::kLayoutHeader);
  EXPECT_FALSE(kodo5e::WriteSheetSetup(lost, d, paper, 0, backSide));
  EXPECT_FALSE(kodo5e::WriteSheetEnd(lost, d, 1, true));
  EXPECT_TRUE(kodo5e::WritePclJobEnd(lost, d));  // no header went out: nothing owed
  // The failed job start left the job unopened, so the flag is set by hand. The end now has
  // something to write, and the same lost channel makes it fail.
  d.pjlJobOpen = 1;
  EXPECT_FALSE(kodo5e::WritePclJobEnd(lost, d));
}

}  // namespace
