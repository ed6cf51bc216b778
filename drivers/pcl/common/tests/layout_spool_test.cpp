// The layout route against the spooler: pages in booklet and reverse order with their stand-ins
// for missing pages, the job's private folder and files, and jobs that fail.
#include "pclcommon/layout_spool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "pclcommon_testing/channel_fixture.h"
#include "platform/paths.h"

using namespace pcl;

namespace {

// Sends small made-up jobs through the layout spool and compares what reaches the spooler with the
// page order expected. A test sets the channel's layout fields, calls StartLayoutSpool, writes
// sections through Write or WriteJob and closes with EndLayoutSpool, which replays the pages, or
// with DiscardLayoutSpool, which drops them. Every page body carries its number, so the order can
// be read straight from the output. The spool hangs off the shared channel_, and its replayPrinter
// has to be set between the start and the end of the job.
class LayoutRoute : public pcl_testing::ChannelTest {
 protected:
  bool Write(int32_t op, const std::string& bytes) {
    // The section is chosen by this channel field and not by an argument, so it has to be set
    // before the bytes are written.
    channel_.layoutOp = op;
    return WriteDeviceBytes(&channel_, bytes.data(), static_cast<DWORD>(bytes.size())) != FALSE;
  }

  // A job as the framing writes it: the header; per page its start "S;", its body "P<n>;", the
  // sheet end "E;" on the last page of a two-page sheet and on the last page; the trailer.
  void WriteJob(int pages) {
    // A failed ASSERT leaves only this helper, not the test that called it; replayPrinter then
    // stays unset and the test runs on.
    ASSERT_TRUE(Write(kLayoutHeader, "H;"));
    for (int page = 1; page <= pages; ++page) {
      ASSERT_TRUE(Write(kLayoutPageStart, "S;"));
      ASSERT_TRUE(Write(kLayoutPageBody, "P" + std::to_string(page) + ";"));
      // With 5 pages the sheet end follows pages 2, 4 and 5; with 6 it follows 2, 4 and 6.
      if (page % 2 == 0 || page == pages) ASSERT_TRUE(Write(kLayoutSheetEnd, "E;"));
      // The page end has no bytes, and an empty Write is refused on this route, so the spool is
      // called directly.
      ASSERT_TRUE(LayoutSpoolWrite(&channel_, kLayoutPageEnd, nullptr, 0));
    }
    ASSERT_TRUE(Write(kLayoutJobEnd, "T;"));
    // The spool exists only after StartLayoutSpool, and the replay happens in EndLayoutSpool, so
    // this is the place to name the printer.
    channel_.layoutSpool->replayPrinter = printer_;
  }

  // The page file's bytes as WriteJob writes them for a job of `pages`.
  static std::string Page(int page, int pages) {
    // Must keep the same sheet-end condition as WriteJob: Page(5, 5) is "S;P5;E;" but Page(5, 6)
    // is "S;P5;".
    return "S;P" + std::to_string(page) + ";" + (page % 2 == 0 || page == pages ? "E;" : "");
  }

  std::filesystem::path TempFolder() { return platform::KnownFolder(platform::Folder::Temp); }
  bool TempFolderEmpty() { return std::filesystem::is_empty(TempFolder()); }
};

// Six pages are rounded up to eight, two sheets of four, and sent as 1 8 7 2, then 3 6 5 4.
// Reverse order swaps the two pairs within each sheet, giving 7 2 1 8, then 5 4 3 6; the sheets
// themselves keep their order.
TEST_F(LayoutRoute, BookletOfSixPagesPadsToEightInSheetOrder) {
  for (const bool reverse : {false, true}) {
    for (const LayoutDriver driver : {LayoutDriver::Pcl5e, LayoutDriver::PclXl}) {
      SCOPED_TRACE(testing::Message() << "reverse " << reverse << " driver " << int(driver));
      channel_.bookletPrint = TRUE;
      channel_.reverseOrder = reverse;
      ASSERT_TRUE(StartLayoutSpool(channel_, driver));
      WriteJob(6);
      ASSERT_TRUE(EndLayoutSpool(channel_));
      EXPECT_EQ(channel_.layoutSpool, nullptr);
      // Page 8 stands in as the sheet end, page 7 as a page start.
      const std::string eight = "E;", seven = "S;";
      const std::string expected = reverse ? "H;" + seven + Page(2, 6) + Page(1, 6) + eight + Page(5, 6) + Page(4, 6) +
                                                 Page(3, 6) + Page(6, 6) + "T;"
                                           : "H;" + Page(1, 6) + eight + seven + Page(2, 6) + Page(3, 6) + Page(6, 6) +
                                                 Page(5, 6) + Page(4, 6) + "T;";
      EXPECT_EQ(OutputAndNextJob(), expected);
      EXPECT_TRUE(TempFolderEmpty());
    }
  }
}

// Offsets are recorded by zero-based page index and travel with the page, not with its place in
// the sheet: page 4 has index 3, so it goes out second with 13 and 23. On a back side only the
// second value changes sign, so page 3 gets 12 and -22.
TEST_F(LayoutRoute, BookletSendsRegistrationOffsetsAndSideCommands) {
  channel_.bookletPrint = TRUE;
  ASSERT_TRUE(StartLayoutSpool(channel_, LayoutDriver::Pcl5e));
  for (int index = 0; index < 4; ++index) RecordPageOffsets(channel_, index, 10 + index, 20 + index);
  RecordPageOffsets(channel_, 300, 1, 1);  // grows the tables; never replayed here
  WriteJob(4);
  ASSERT_TRUE(EndLayoutSpool(channel_));
  // Sheet order 1, 4, 3, 2; the third and fourth pages are back sides.
  const std::string expected = "H;\x1B&l10U\x1B&l20Z" + Page(1, 4) + "\x1B&l13U\x1B&l23Z" + Page(4, 4) +
                               "\x1B&l12U\x1B&l-22Z" + Page(3, 4) + "\x1B&l11U\x1B&l-21Z" + Page(2, 4) + "T;";
  EXPECT_EQ(Output(), expected);
}

TEST_F(LayoutRoute, BookletSideCommandsOfThePclXlStream) {
  channel_.bookletPrint = TRUE;
  ASSERT_TRUE(StartLayoutSpool(channel_, LayoutDriver::PclXl));
  // Unlike the offsets, these commands belong to a position in the sheet: position 1 is filled by
  // page 4, so "<b>" goes before that page.
  SetSideCommand(channel_, 0, "<a>");
  SetSideCommand(channel_, 1, "<b>");
  SetSideCommand(channel_, 2, "<c>");
  WriteJob(4);
  ASSERT_TRUE(EndLayoutSpool(channel_));
  // The fourth position takes the second's command when it has none.
  EXPECT_EQ(Output(), "H;<a>" + Page(1, 4) + "<b>" + Page(4, 4) + "<c>" + Page(3, 4) + "<b>" + Page(2, 4) + "T;");
}

TEST_F(LayoutRoute, ReverseOrderInGroupsOfTheSheet) {
  const struct {
    const char* name;
    LayoutDriver driver;
    int pages;
    int16_t perSheet;
    int16_t duplex;
    std::string expected;
  } cases[] = {
      // Simplex 3 pages 2-up: R = 4, page 4 (R) stands in as the sheet end.
      {"kodo5e 3 pages 2-up", LayoutDriver::Pcl5e, 3, 2, 1, "H;" + Page(3, 3) + "E;" + Page(1, 3) + Page(2, 3) + "T;"},
      {"kodoxl 3 pages 2-up", LayoutDriver::PclXl, 3, 2, 1, "H;" + Page(3, 3) + "E;" + Page(1, 3) + Page(2, 3) + "T;"},
      {"5 pages 1-up", LayoutDriver::Pcl5e, 5, 1, 1,
       "H;" + Page(5, 5) + Page(4, 5) + Page(3, 5) + Page(2, 5) + Page(1, 5) + "T;"},
      // Duplex 5 pages 1-up: R = 6, page 6 (R) stands in as the sheet end.
      {"kodo5e duplex 5 pages", LayoutDriver::Pcl5e, 5, 1, 2,
       "H;E;" + Page(5, 5) + Page(4, 5) + Page(3, 5) + Page(2, 5) + Page(1, 5) + "T;"},
      {"kodoxl duplex 5 pages", LayoutDriver::PclXl, 5, 1, 2,
       "H;S;E;" + Page(5, 5) + Page(4, 5) + Page(3, 5) + Page(2, 5) + Page(1, 5) + "T;"},
      {"6 pages 2-up", LayoutDriver::Pcl5e, 6, 2, 1,
       "H;" + Page(5, 6) + Page(6, 6) + Page(3, 6) + Page(4, 6) + Page(1, 6) + Page(2, 6) + "T;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    channel_.reverseOrder = TRUE;
    channel_.pagesPerSheet = c.perSheet;
    // In this table 1 is one-sided and 2 is two-sided.
    channel_.duplexMode = c.duplex;
    ASSERT_TRUE(StartLayoutSpool(channel_, c.driver));
    WriteJob(c.pages);
    ASSERT_TRUE(EndLayoutSpool(channel_));
    EXPECT_EQ(OutputAndNextJob(), c.expected);
  }
}

// Header and trailer are both stored, but with no page between them the replay leaves them out
// too, and the job still ends successfully.
TEST_F(LayoutRoute, EmptyJobSendsNothing) {
  channel_.reverseOrder = TRUE;
  channel_.pagesPerSheet = 1;
  channel_.duplexMode = 1;
  ASSERT_TRUE(StartLayoutSpool(channel_, LayoutDriver::Pcl5e));
  ASSERT_TRUE(Write(kLayoutHeader, "H;"));
  ASSERT_TRUE(Write(kLayoutJobEnd, "T;"));
  channel_.layoutSpool->replayPrinter = printer_;
  ASSERT_TRUE(EndLayoutSpool(channel_));
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(LayoutRoute, JobFolderAndPageFilesAreTheUsersAloneAndGoWithTheJob) {
  channel_.bookletPrint = TRUE;
  ASSERT_TRUE(StartLayoutSpool(channel_, LayoutDriver::PclXl));
  // A copy, because the spool that holds the path is gone by the time the folder's removal is
  // checked.
  const std::filesystem::path folder = channel_.layoutSpool->folder;
  EXPECT_EQ(folder.parent_path(), TempFolder());
  struct stat info {};
  // lstat does not follow links, so a link to a folder could not pass for the folder itself.
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask drops the file type bits, leaving the permissions: 0700 is full access for the owner
  // and none for others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_TRUE(Write(kLayoutPageStart, "S;"));
  ASSERT_TRUE(Write(kLayoutPageBody, "P1;"));
  // Page files are named by the one-based page number.
  ASSERT_EQ(::lstat((folder / "1.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A context that ends without the job's end: everything goes, nothing is sent.
  DiscardLayoutSpool(channel_);
  EXPECT_EQ(channel_.layoutSpool, nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(Output(), "");
}

TEST_F(LayoutRoute, PageFileInPlaceOfALinkFailsTheJob) {
  channel_.reverseOrder = TRUE;
  channel_.pagesPerSheet = 1;
  channel_.duplexMode = 1;
  ASSERT_TRUE(StartLayoutSpool(channel_, LayoutDriver::Pcl5e));
  const std::filesystem::path folder = channel_.layoutSpool->folder;
  const std::filesystem::path victim = platform_testing::CurrentRoot() / "victim";
  // The link takes the name of page 2's file and its target does not exist, so opening through the
  // link would create "victim" and show up in the checks below.
  std::filesystem::create_symlink(victim, folder / "2.txt");
  // Page 1 is written whole and replayPrinter is set, so the empty output at the end comes from
  // the failed job and not from a missing printer.
  WriteJob(1);
  EXPECT_FALSE(Write(kLayoutPageStart, "S;")) << "page 2's file cannot be made";
  EXPECT_FALSE(std::filesystem::exists(victim));
  // The failure sticks to the job: the body is refused as well, and EndLayoutSpool reports failure
  // but still removes the folder.
  EXPECT_FALSE(Write(kLayoutPageBody, "P2;"));
  EXPECT_FALSE(EndLayoutSpool(channel_));
  EXPECT_FALSE(std::filesystem::exists(victim));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(Output(), "");
}

// Writes to one section are appended. The header takes 512 + 512 = 1024 bytes and the trailer 200
// + 56 = 256; the nine bytes that follow are refused, and nothing of the job is sent, since a cut
// trailer would leave the printer with half a command.
TEST_F(LayoutRoute, SectionsKeepAllUpToTheirBoundThenFailTheJob) {
  channel_.bookletPrint = TRUE;
  ASSERT_TRUE(StartLayoutSpool(channel_, LayoutDriver::PclXl));
  const std::string half(512, 'h');
  EXPECT_TRUE(Write(kLayoutHeader, half));
  EXPECT_TRUE(Write(kLayoutHeader, half));
  EXPECT_EQ(channel_.layoutSpool->headerBytes.size(), 1024u);
  EXPECT_TRUE(Write(kLayoutJobEnd, std::string(200, 't')));
  EXPECT_TRUE(Write(kLayoutJobEnd, std::string(56, 't')));
  EXPECT_FALSE(Write(kLayoutJobEnd, "\x1B%-12345X"));
  EXPECT_FALSE(Write(kLayoutHeader, "x")) << "the job has failed";
  EXPECT_FALSE(EndLayoutSpool(channel_));
  EXPECT_EQ(Output(), "");
}

TEST_F(LayoutRoute, WritesWithoutASpoolOrOfNothingFail) {
  channel_.bookletPrint = TRUE;
  // bookletPrint alone selects the layout route, so without a spool the bytes are refused and do
  // not fall back to the direct buffer.
  EXPECT_FALSE(Write(kLayoutPageBody, "P1;"));
  ASSERT_TRUE(StartLayoutSpool(channel_, LayoutDriver::Pcl5e));
  EXPECT_FALSE(Write(kLayoutPageBody, ""));
  // The page start has to come first, because it opens the file that the body is written to.
  EXPECT_FALSE(Write(kLayoutPageBody, "P1;")) << "no page was started";
  DiscardLayoutSpool(channel_);
}

}  // namespace
