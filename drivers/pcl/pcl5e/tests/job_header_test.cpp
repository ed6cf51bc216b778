// kodo5e's PJL job header: the one-sided Letter job line for line as the design gives it, read back
// by the independent job reader, and the settings that change its lines.
#include "kodo5e/job_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pclread/job_reader.h"
#include "job_fixture.h"

namespace {

using kodo5e_testing::Buffered;
using kodo5e_testing::Letter;

using Lines = std::vector<std::string>;
using pcl::PclDevmode;

// Writes a job header into a fresh channel and returns its text, so that tests can change settings
// and look for the lines that follow from them. The settings are passed by reference because
// writing the header also marks the PJL job as open in them, and the announced paper comes back
// through its own argument. The helper expects the write to succeed, so the test for a lost write
// calls WritePclJobHeader directly.
std::string Header(PclDevmode& d, const WCHAR* name, int resolution, kodo5e::AnnouncedPaper& paper, bool nup = false) {
  pcl::PclChannel channel{};
  EXPECT_TRUE(kodo5e::WritePclJobHeader(channel, d, name, resolution, nup, paper));
  return Buffered(channel);
}

TEST(PclJobHeader, TheOneSidedLetterJobReadsBackLineForLine) {
  PclDevmode d = Letter();
  kodo5e::AnnouncedPaper paper;
  const std::string header = Header(d, u"Report", 600, paper);
  // The header holds neither the opening UEL nor the switch to PCL, so both are added here to give
  // the reader a complete job. The E stands in a separate literal because it is a hex digit and
  // would otherwise become part of the escape before it.
  const std::string job = "\x1B%-12345X" + header +
                          "@PJL ENTER LANGUAGE=PCL\r\n\x1B"
                          "E\x1B%-12345X";
  const pclread::JobListing listing = pclread::ReadJob(std::vector<std::uint8_t>(job.begin(), job.end()));
  EXPECT_EQ(listing.lines, (Lines{"UEL", "@PJL COMMENT", "@PJL JOB NAME = \"Report\"", "@PJL SET DUPLEX = OFF",
                                  "@PJL SET BINDING = LONGEDGE", "@PJL SET FRONTGUTTER = 0", "@PJL SET FINISH = NONE",
                                  "@PJL SET ECONOMODE = OFF", "@PJL SET OUTBIN = UPPER", "@PJL SET PAPER = LETTER",
                                  "@PJL SET RESOLUTION = 600", "@PJL SET INTRAY =AUTO", "@PJL SET COPIES = 1",
                                  "@PJL SET MEDIATYPE = PLAIN", "@PJL SET CRISSCROSS = OFF", "@PJL SET SHIFT = OFF",
                                  "@PJL ENTER LANGUAGE=PCL", "ESC E", "UEL"}));
  EXPECT_EQ(d.pjlJobOpen, 1);
  EXPECT_EQ(paper.paperCode, 1);
  // A custom width of 0 goes with a standard paper, which is known by its code alone.
  EXPECT_EQ(paper.customWidthMm, 0);
}

// One change to the default settings and what it does to the header. Entries in present must
// appear up to their line end, while those in absent are searched for as plain text, so "@PJL SET
// DUPLEX" rules out the line with whatever value. The resolution comes last so that most cases can
// leave it at 600.
struct HeaderCase {
  const char* name;
  std::function<void(PclDevmode&)> set;
  std::vector<std::string> present, absent;
  int resolution = 600;
};

// Including the line end keeps "COPIES = 1" from matching "COPIES = 1000". A line may itself hold
// a line break, which is how the cases for SHIFT and CRISSCROSS check that two lines follow each
// other in a given order.
bool HasLine(const std::string& header, const std::string& line) {
  return header.find(line + "\r\n") != std::string::npos;
}

TEST(PclJobHeader, SettingsChangeTheirLines) {
  // Paper sizes are given in tenths of a millimetre and announced in decipoints, 720 to the inch.
  // 2100 is 210 mm, and 210 / 25.4 x 720 = 5952.8, sent as 5953; 2970 gives 8419 in the same way.
  // Copy counts of 0 and 1000 both fall back to 1.
  const HeaderCase cases[] = {
      {"duplex 100", [](PclDevmode& d) { d.duplexMode = 100; }, {}, {"@PJL SET DUPLEX", "@PJL SET BINDING"}},
      {"duplex 101", [](PclDevmode& d) { d.duplexMode = 101; }, {}, {"@PJL SET DUPLEX", "@PJL SET BINDING"}},
      {"two-sided", [](PclDevmode& d) { d.duplexMode = 3; }, {"@PJL SET DUPLEX = ON", "@PJL SET BACKGUTTER = 0"}, {}},
      {"copies 0", [](PclDevmode& d) { d.pub.dmCopies = 0; }, {"@PJL SET COPIES = 1"}, {}},
      {"copies 1000 collated",
       [](PclDevmode& d) { d.pub.dmCopies = 1000, d.pub.dmCollate = 1; },
       {"@PJL SET COPIES = 1"},
       {"@PJL SET QTY"}},
      {"three copies collated in the printer",
       [](PclDevmode& d) { d.pub.dmCopies = 3, d.printerCollate = 1; },
       {"@PJL SET QTY = 3"},
       {"@PJL SET COPIES"}},
      {"custom paper in decipoints",
       [](PclDevmode& d) { d.pub.dmPaperWidth = 2100, d.pub.dmPaperLength = 2970; },
       {"@PJL SET PAPER = CUSTOM", "@PJL SET PAPERLENGTH = 8419", "@PJL SET PAPERWIDTH = 5953"},
       {"@PJL SET PAPER = LETTER"}},
      {"custom paper in landscape: the width is the length",
       [](PclDevmode& d) { d.pub.dmPaperWidth = 2100, d.pub.dmPaperLength = 2970, d.pub.dmOrientation = 2; },
       {"@PJL SET PAPERLENGTH = 5953", "@PJL SET PAPERWIDTH = 8419"},
       {}},
      {"custom output paper",
       [](PclDevmode& d) { d.customPaper = 1, d.outputPaperIndex = 9, d.customWidth = 1000, d.customLength = 1500; },
       {"@PJL SET PAPERLENGTH = 4252", "@PJL SET PAPERWIDTH = 2835"},
       {}},
      {"standard output paper",
       [](PclDevmode& d) {
         // Index 3 is still within the three standard papers, so the paper code is used.
         d.customPaper = 1, d.outputPaperIndex = 3, d.standardPaperCount = 3, d.outputPaperCode = 8;
       },
       {"@PJL SET PAPER = A3"},
       {}},
      {"output paper past the standard ones without a size: Letter",
       [](PclDevmode& d) {
         // The code is the same as in the case before, but index 5 is past the three standard
         // papers, so the code no longer counts. No custom size is set either, which leaves
         // Letter.
         d.customPaper = 1, d.outputPaperIndex = 5, d.standardPaperCount = 3, d.outputPaperCode = 8;
       },
       {"@PJL SET PAPER = LETTER"},
       {}},
      {"booklet announces its own paper",
       [](PclDevmode& d) {
         // The page size of 900 x 900 would be announced as custom paper by itself. The booklet's
         // own code has to win over it.
         d.bookletPrint = 1, d.bookletPaperCode = 260, d.pub.dmPaperWidth = 900, d.pub.dmPaperLength = 900;
       },
       {"@PJL SET PAPER = JIS16K"},
       {"@PJL SET PAPER = CUSTOM"}},
      {"300 dpi", [](PclDevmode&) {}, {"@PJL SET RESOLUTION = 300"}, {}, 300},
      {"tray 2", [](PclDevmode& d) { d.sourceIndex = 3; }, {"@PJL SET INTRAY =TRAY2"}, {}},
      {"unknown tray", [](PclDevmode& d) { d.sourceIndex = 9; }, {"@PJL SET INTRAY =AUTO"}, {}},
      {"optional bin, toner saving, letterhead",
       [](PclDevmode& d) { d.outputBin = 1317, d.economode = 1, d.mediaType = 2; },
       {"@PJL SET OUTBIN = OPTIONALOUTBIN1", "@PJL SET ECONOMODE = ON", "@PJL SET MEDIATYPE = SPECIAL"},
       {}},
      {"stapled with offset stacking",
       [](PclDevmode& d) { d.staple = 1, d.jobOffset = 1; },
       {"@PJL SET SHIFT = ON\r\n@PJL SET CRISSCROSS = OFF"},
       {}},
      {"criss-cross",
       [](PclDevmode& d) { d.crissCross = 1; },
       {"@PJL SET CRISSCROSS = ON\r\n@PJL SET SHIFT = OFF"},
       {}},
      {"slow speed", [](PclDevmode& d) { d.slowSpeedSet = 1, d.slowSpeedOn = 1; }, {"@PJL SET SLOWSPEED = ON"}, {}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from the defaults again keeps one case's settings, and the open-job mark set by the
    // header, out of the next.
    PclDevmode d = Letter();
    c.set(d);
    kodo5e::AnnouncedPaper paper;
    const std::string header = Header(d, nullptr, c.resolution, paper);
    for (const std::string& line : c.present) EXPECT_TRUE(HasLine(header, line)) << line << "\n" << header;
    for (const std::string& line : c.absent) EXPECT_EQ(header.find(line), std::string::npos) << line;
    // A null job name leaves the name line out altogether.
    EXPECT_EQ(header.find("@PJL JOB NAME"), std::string::npos);
  }
}

TEST(PclJobHeader, CustomPaperIsAnnouncedInWholeMillimetres) {
  PclDevmode d = Letter();
  // The sizes are cut, not rounded, to whole millimetres: 2105 gives 210 and 2979 gives 297.
  // Landscape then swaps them, so the width is 297.
  d.pub.dmPaperWidth = 2105, d.pub.dmPaperLength = 2979, d.pub.dmOrientation = 2;
  kodo5e::AnnouncedPaper paper;
  Header(d, nullptr, 600, paper);
  EXPECT_EQ(paper.customWidthMm, 297);
  EXPECT_EQ(paper.customLengthMm, 210);
}

TEST(PclJobHeader, AnEightyOneCharacterNameAndTheNupCount) {
  PclDevmode d = Letter();
  d.pagesPerSheet = 4;
  // The name is a quote and 80 letters, 81 characters in all. It is cut to 80, and the quote
  // becomes an apostrophe because a double quote would end the PJL string early. That leaves the
  // apostrophe and 79 letters.
  const std::u16string name = u"\"" + std::u16string(80, u'n');
  kodo5e::AnnouncedPaper paper;
  const std::string header = Header(d, name.c_str(), 600, paper, true);
  EXPECT_TRUE(HasLine(header, "@PJL JOB NAME = \"'" + std::string(79, 'n') + "\"")) << header;
  // The page count comes from pagesPerSheet and the line from the N-up argument, which the other
  // tests leave false.
  EXPECT_TRUE(HasLine(header, "@PJL SET DRIVERNUP = 4"));
}

TEST(PclJobHeader, AFailedWriteFailsTheHeaderAndLeavesTheJobClosed) {
  PclDevmode d = Letter();
  pcl::PclChannel lost{};
  lost.bookletPrint = TRUE;  // the layout route without its spool loses every write
  kodo5e::AnnouncedPaper paper;
  EXPECT_FALSE(kodo5e::WritePclJobHeader(lost, d, u"Report", 600, false, paper));
  // The job may be marked open only once its header is written, so a failed header leaves the mark
  // at 0.
  EXPECT_EQ(d.pjlJobOpen, 0);
}

}  // namespace
