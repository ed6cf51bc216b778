// The PJL streams of whole jobs, byte for byte, and the value rules of the job and page lines.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "job_helpers.h"
#include "platform/registry_key.h"
#include "platform/text.h"

namespace pjltest {
namespace {

// The PJL universal exit sequence, expected at both ends of each job.
const std::string kUel = "\x1b%-12345X";

// A page whose header fields show up as lines of the job: CopyNum 2 as COPIES = 2, Casset 1 as
// TRAY1, SecurityPrint as SECURITY = ON, and Paper 0 or 3 as A4 or LETTER.
TestPage PrinterPage(int width, int height, SHORT paper, unsigned seed) {
  TestPage page = MakePage(width, height, seed);
  page.header.CopyNum = 2;
  page.header.Paper = paper;
  page.header.Casset = 1;
  page.header.Duplex = 1;
  page.header.DuplexBinding = 1;
  page.header.IsSupportedPrinter = 1;
  page.header.SecurityPrint = 1;
  const std::u16string user = u"alice";
  // Copies no terminator; the zero-initialised header supplies it.
  std::copy(user.begin(), user.end(), page.header.FaxUserName);
  return page;
}

TEST(PjlStream, PrinterJobOfTwoPagesIsByteExact) {
  // The pages differ in size and paper only, so the second one must repeat just PAPERWIDTH,
  // PAPERLENGTH and PAPER. INTRAY, MEDIATYPE and ORIENTATION are expected once, before the first
  // page.
  const std::vector<TestPage> pages = {PrinterPage(640, 480, 0, 1), PrinterPage(656, 500, 3, 2)};
  const std::string job = RunJob(u"Quarterly report", pages);
  const std::string expected = kUel +
                               "@PJL \r\n"
                               "@PJL ENTER LANGUAGE = GDIP\r\n"
                               "@PJL SET SECURITY = ON\r\n"
                               "@PJL SET USERNAME = \"alice\"\r\n"
                               "@PJL JOB NAME = \"Quarterly report\"\r\n"
                               "@PJL SET COPIES = 2\r\n"
                               "@PJL SET DUPLEX = ON\r\n"
                               "@PJL SET FINISH = NONE\r\n"
                               "@PJL SET STACK       = OFF\r\n"
                               "@PJL SET RESOLUTION  = 600\r\n"
                               "@PJL SET ECONOMODE   = OFF\r\n"
                               "@PJL SET OUTPUTORDER = NORMAL\r\n"
                               "@PJL SET OUTBIN      = UPPER\r\n" +
                               HostLines() +
                               "@PJL SET IMAGEFORMAT = MMR\r\n"
                               "@PJL SET CRISSCROSS = OFF\r\n"
                               "@PJL SET INTRAY = TRAY1\r\n"
                               "@PJL SET MEDIATYPE = PLAIN\r\n"
                               "@PJL SET PAPERWIDTH = 640\r\n"
                               "@PJL SET PAPERLENGTH = 480\r\n"
                               "@PJL SET ORIENTATION = PORTRAIT\r\n"
                               "@PJL SET PAPER = A4\r\n"
                               "@PJL SET GDILENGTH = <n>\r\nPICDATA[<data>]\r\n"
                               "@PJL SET PAPERWIDTH = 656\r\n"
                               "@PJL SET PAPERLENGTH = 500\r\n"
                               "@PJL SET PAPER = LETTER\r\n"
                               "@PJL SET GDILENGTH = <n>\r\nPICDATA[<data>]\r\n"
                               "@PJL EOJ\r\n" +
                               kUel;
  // The lengths and the coded bytes are masked; the pixel comparison below covers what they hold.
  EXPECT_EQ(WithoutData(job), expected);

  // The device reads the same pages back.
  const devicesim::ReceivedHostJob received = Decode(job);
  // Must stop the test on a wrong count, because the next lines index both pages.
  ASSERT_EQ(received.pages.size(), 2u);
  EXPECT_TRUE(SamePixels(pages[0], received.pages[0]));
  EXPECT_TRUE(SamePixels(pages[1], received.pages[1]));
}

// Every printing process of the machine counts on from the last job's number of any of them, so
// the device, which keeps one job a number, never mixes two processes' jobs.
TEST(PjlStream, ServiceNumbersCountOnAcrossTheMachinesProcesses) {
  const std::vector<TestPage> pages = {PrinterPage(640, 480, 0, 1)};
  platform::RegistryKey counter;
  // Needs the right to write under HKEY_LOCAL_MACHINE; without it the test fails here.
  ASSERT_EQ(counter.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\TAVPJLKIT"), ERROR_SUCCESS);
  const struct {
    DWORD lastOfAnotherProcess;
    // The case of 7 after 42 shows that the stored value counts, not this process's own last
    // number. 99999999 is the largest number with eight digits, the width of FAXSERVERID, and is
    // followed by 1.
    INT next;
  } cases[] = {{41, 42}, {7, 8}, {99999999, 1}};
  for (const auto& c : cases) {
    // Writing the value between two jobs plays the part of another process that has just printed.
    ASSERT_EQ(counter.WriteDword(u"ServiceID", c.lastOfAnotherProcess), ERROR_SUCCESS);
    RunJob(u"Job", pages);
    EXPECT_EQ(GetServiceNo(), c.next) << c.lastOfAnotherProcess;
    DWORD stored = 0;
    ASSERT_EQ(counter.ReadDword(u"ServiceID", stored), ERROR_SUCCESS);
    // The number has to be written back as well, or the next process would use it again.
    EXPECT_EQ(stored, static_cast<DWORD>(c.next));
  }
}

// Calls the library directly instead of RunJob, because the fax block has to be handed over
// between InitializeImage and the first page.
TEST(PjlStream, FaxJobCarriesItsBlockAndDigestByteExact) {
  std::vector<TestPage> pages = {MakePage(432, 300, 3, PI_DEVID_FAX), MakePage(432, 300, 4, PI_DEVID_FAX)};
  for (TestPage& page : pages) {
    page.header.Resolution = 200;
    page.header.IsSupportedPrinter = 1;
    page.header.FaxTxDocList = 1;
    const std::u16string user = u"bob", password = u"secret";
    std::copy(user.begin(), user.end(), page.header.FaxUserName);
    std::copy(password.begin(), password.end(), page.header.UserPassword);
  }
  // Brings its own line ends and is expected unchanged between FAXSERVERID and COPIES.
  const std::string block = "@PJL SET FAXTXREPORT = ON\r\n@PJL SET FAXNUMBER=0123\r\n";

  SpoolCapture capture;
  ASSERT_TRUE(InitializeImage(u"Fax to the office", &SpoolCapture::Write, capture.Device()));
  ASSERT_TRUE(SetPjlFaxCmd(block.data(), static_cast<DWORD>(block.size())));
  for (const TestPage& page : pages) {
    std::vector<BYTE> buffer = page.Buffer();
    ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
  }
  // Room for the 64 characters of the digest and the terminator.
  WCHAR digest[65] = {};
  ASSERT_TRUE(TerminateImage(digest));

  devicesim::DeviceState state;
  // The same name and password as in the page headers, so that the simulated device can work out
  // the digest for itself.
  state.users.push_back({"bob", "secret", "Bob", ""});
  const devicesim::ReceivedHostJob received = Decode(capture.bytes, state);
  ASSERT_EQ(received.job.blocks.size(), 2u);
  // The digest depends on the password and on the length of the first data block only, although
  // the job has two. The coder decides that length, so it is taken from the decoded job rather
  // than written down here.
  const std::string expectedDigest = devicesim::ExpectedJobDigest("secret", received.job.blocks[0].data.size());
  ASSERT_EQ(expectedDigest.size(), 64u);
  char serviceId[16];
  // Read after the job, since the job itself takes the number. It is padded to eight digits: 42
  // becomes 00000042.
  std::snprintf(serviceId, sizeof serviceId, "%08d", GetServiceNo());

  const std::string expected = kUel +
                               "@PJL \r\n"
                               "@PJL ENTER LANGUAGE = GDIF\r\n"
                               "@PJL SET SECURITY = OFF\r\n"
                               "@PJL SET USERNAME = \"bob\"\r\n"
                               "@PJL JOB NAME = \"Fax to the office\"\r\n"
                               "@PJL SET FAXBROWSER=ON\r\n"
                               "@PJL SET FAXITEM=TX\r\n"
                               "@PJL SET FAXTXDOC=ON\r\n"
                               "@PJL SET FAXSERVERID=" +
                               serviceId + "\r\n" + block +
                               "@PJL SET COPIES = 1\r\n"
                               "@PJL SET DUPLEX = OFF\r\n"
                               "@PJL SET FINISH = NONE\r\n"
                               "@PJL SET STACK       = OFF\r\n"
                               "@PJL SET RESOLUTION  = 200\r\n"
                               "@PJL SET ECONOMODE   = OFF\r\n"
                               "@PJL SET OUTPUTORDER = NORMAL\r\n"
                               "@PJL SET OUTBIN      = UPPER\r\n" +
                               HostLines() +
                               "@PJL SET IMAGEFORMAT = MMR\r\n"
                               "@PJL SET CRISSCROSS = OFF\r\n"
                               "@PJL SET INTRAY = AUTO\r\n"
                               "@PJL SET MEDIATYPE = PLAIN\r\n"
                               "@PJL SET PAPERWIDTH = 432\r\n"
                               "@PJL SET PAPERLENGTH = 300\r\n"
                               "@PJL SET ORIENTATION = PORTRAIT\r\n"
                               "@PJL SET PAPER = A4\r\n"
                               "@PJL SET DIGEST=" +
                               expectedDigest +
                               "\r\n"
                               "@PJL SET GDILENGTH = <n>\r\nTIFDATA[<data>]\r\n"
                               "@PJL SET GDILENGTH = <n>\r\nTIFDATA[<data>]\r\n"
                               "@PJL EOJ\r\n" +
                               kUel;
  // The digest line stands in clear text before the first data block, so this comparison checks it
  // too. The second page has the same size and switches and adds nothing but its data.
  EXPECT_EQ(WithoutData(capture.bytes), expected);

  // Both sides agree on the digest, and the pages come back as sent.
  EXPECT_EQ(platform::WideToUtf8(digest), expectedDigest);
  EXPECT_EQ(received.digest, devicesim::DigestCheck::Match);
  ASSERT_EQ(received.pages.size(), 2u);
  EXPECT_TRUE(SamePixels(pages[0], received.pages[0]));
  EXPECT_TRUE(SamePixels(pages[1], received.pages[1]));
}

// The job and page lines of one page header (no page data), through SetPjlCmd.
std::string LinesOf(const std::u16string& documentName, const PAGEINFO& info, PAGEHEADER header) {
  SpoolCapture capture;
  EXPECT_TRUE(InitializeImage(documentName.c_str(), &SpoolCapture::Write, capture.Device()));
  SetPjlCmd(&info, &header, FALSE);
  // A caller that wants no digest may pass null, and the job must still end well.
  EXPECT_TRUE(TerminateImage(nullptr));
  return capture.bytes;
}

// One change to a default page and the text it must or must not cause. `change` is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct ValueCase {
  const char* name;
  void (*change)(PAGEINFO&, PAGEHEADER&);
  std::vector<std::string> lines;  // each must be in the job
  std::vector<std::string> absent;
};

// Names the case in test listings instead of dumping its bytes (which hold pointers).
void PrintTo(const ValueCase& value, std::ostream* out) { *out << value.name; }

class PjlValueRules : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PjlValueRules, AreApplied) {
  // The smallest useful page: only its records matter, as LinesOf sends no pixels.
  TestPage page = MakePage(16, 1);
  GetParam().change(page.info, page.header);
  const std::string job = LinesOf(u"Doc", page.info, page.header);
  // Plain substring searches. The line end in the expected text matters: without it, COPIES = 1
  // would also match COPIES = 10. A string holding several lines also fixes their order and that
  // nothing stands between them.
  for (const std::string& line : GetParam().lines) EXPECT_NE(job.find(line), std::string::npos) << line << "\n" << job;
  for (const std::string& line : GetParam().absent) EXPECT_EQ(job.find(line), std::string::npos) << line;
}

// Many cases give a field a value outside its range or table and expect a fallback, such as 600
// for a resolution of 500 or 4992 for a width of -3. The others check how fields combine.
// NoUserWithoutSupport leaves IsSupportedPrinter at zero, so the user name must not appear at all.
// The case names become test names and must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PjlValueRules,
    ::testing::Values(
        ValueCase{"CopiesZero", [](PAGEINFO&, PAGEHEADER& h) { h.CopyNum = 0; }, {"@PJL SET COPIES = 1\r\n"}, {}},
        ValueCase{"CopiesThousandCollated",
                  [](PAGEINFO&, PAGEHEADER& h) {
                    // 1000 copies fall back to 1, as 0 copies do. Collated moves the count to QTY,
                    // and the word COPIES may then appear nowhere in the job.
                    h.CopyNum = 1000;
                    h.Collated = 1;
                  },
                  {"@PJL SET QTY = 1\r\n"},
                  {"COPIES"}},
        ValueCase{"Resolution500",
                  [](PAGEINFO&, PAGEHEADER& h) { h.Resolution = 500; },
                  {"@PJL SET RESOLUTION  = 600\r\n"},
                  {}},
        ValueCase{
            "NegativeWidth", [](PAGEINFO&, PAGEHEADER& h) { h.Width = -3; }, {"@PJL SET PAPERWIDTH = 4992\r\n"}, {}},
        ValueCase{"StapleOutsideTable",
                  [](PAGEINFO&, PAGEHEADER& h) { h.Staple = 7; },
                  {"@PJL SET ANGLE       = 0\r\n@PJL SET STAPLE      = LEFT\r\n@PJL SET STAPLEPOINT = UPPERLEFT\r\n",
                   "@PJL SET FINISH = STAPLE\r\n"},
                  {"BINDING"}},
        ValueCase{"StapleAndPunchTurnedRight",
                  [](PAGEINFO& i, PAGEHEADER& h) {
                    // Staple and punch each write an ANGLE line of their own, here 90 and 180. The
                    // two differ in the spaces before the equals sign, so the padding in the
                    // expected strings must be kept. Having both makes FINISH = BOTH, and the
                    // duplex binding comes out as SHORTEDGE.
                    i.BmpRotate = 3;
                    h.Staple = 1;
                    h.Punch = 3;
                    h.Duplex = 1;
                    h.DuplexBinding = 1;
                  },
                  {"@PJL SET ANGLE       = 90\r\n@PJL SET STAPLE      = UPPER\r\n",
                   "@PJL SET ANGLE      = 180\r\n@PJL SET PUNCH      = LEFT\r\n@PJL SET PUNCHHOLES = 2\r\n",
                   "@PJL SET FINISH = BOTH\r\n@PJL SET BINDING = SHORTEDGE\r\n"},
                  {}},
        ValueCase{"PunchTurnedLeftFromZero",
                  [](PAGEINFO& i, PAGEHEADER& h) {
                    // The angle must come out as 270, not as a negative number. With no staple
                    // set, FINISH is PUNCH instead of BOTH.
                    i.BmpRotate = 2;
                    h.Punch = 1;
                  },
                  {"@PJL SET ANGLE      = 270\r\n", "@PJL SET FINISH = PUNCH\r\n"},
                  {}},
        ValueCase{"BookletNup",
                  [](PAGEINFO&, PAGEHEADER& h) {
                    // A booklet counts as two pages a sheet. DriverNupPJLCommandSend has to be set
                    // for the line to appear; the whole-job tests above leave it at zero and
                    // expect no DRIVERNUP.
                    h.MultPagePrint = MULTPAGE_BOOKLET;
                    h.DriverNupPJLCommandSend = 1;
                  },
                  {"@PJL SET DRIVERNUP = 2\r\n"},
                  {}},
        ValueCase{"UnknownNup",
                  [](PAGEINFO&, PAGEHEADER& h) {
                    // A layout the library does not know is sent as 1, and the line is still
                    // written.
                    h.MultPagePrint = 7;
                    h.DriverNupPJLCommandSend = 1;
                  },
                  {"@PJL SET DRIVERNUP = 1\r\n"},
                  {}},
        ValueCase{"LetterheadAndSlowSpeed",
                  [](PAGEINFO&, PAGEHEADER& h) {
                    // 2 means ON and 1 means OFF, as the unchanged-page test below shows; at zero,
                    // as in the whole-job tests, there is no PAGEDUPLEX line. SLOWSPEED must
                    // follow directly.
                    h.LetterHeadPageDuplex = 2;
                    h.SlowSpeedUI = 1;
                    h.SlowSpeed = 1;
                  },
                  {"@PJL SET PAGEDUPLEX = ON\r\n@PJL SET SLOWSPEED = ON\r\n"},
                  {}},
        ValueCase{"NoUserWithoutSupport",
                  [](PAGEINFO&, PAGEHEADER& h) { h.FaxUserName[0] = u'x'; },
                  {},
                  {"SECURITY", "USERNAME"}},
        ValueCase{"PaperOutsideTable",
                  [](PAGEINFO&, PAGEHEADER& h) {
                    // Both numbers lie outside their tables, so the paper falls back to A4 and the
                    // tray to AUTO.
                    h.Paper = 24;
                    h.Casset = 9;
                  },
                  {"@PJL SET PAPER = A4\r\n", "@PJL SET INTRAY = AUTO\r\n"},
                  {}}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Two pages with equal headers: paper, tray and size are not repeated, but PAGEDUPLEX and
// DRIVERNUP are written again for the second page. MultPagePrint 3 stands for four pages a sheet.
TEST(PjlStream, UnchangedSecondPageCarriesOnlyItsSwitches) {
  std::vector<TestPage> pages = {MakePage(64, 20, 1), MakePage(64, 20, 2)};
  for (TestPage& page : pages) {
    page.header.LetterHeadPageDuplex = 1;
    page.header.DriverNupPJLCommandSend = 1;
    page.header.MultPagePrint = 3;
  }
  const std::string job = WithoutData(RunJob(u"Doc", pages));
  // 9 is the length of the searched text, so firstEnd is the first character after the first data
  // block. The comparison then takes all text up to the GDILENGTH of the second page.
  const std::size_t firstEnd = job.find("<data>]\r\n") + 9;
  EXPECT_EQ(job.substr(firstEnd, job.find("@PJL SET GDILENGTH", firstEnd) - firstEnd),
            "@PJL SET PAGEDUPLEX = OFF\r\n@PJL SET DRIVERNUP = 4\r\n");
}

TEST(PjlStream, OutsideTextsCannotAddLines) {
  TestPage page = MakePage(16, 1);
  page.header.IsSupportedPrinter = 1;
  // The quote must become an apostrophe, and carriage return, line feed and escape one space each.
  // That is why two spaces stand before @PJL in the expected lines, and one before %-12345X.
  const std::u16string user = u"eve\"\r\n@PJL SET COPIES = 99";
  std::copy(user.begin(), user.end(), page.header.FaxUserName);
  const std::string job = LinesOf(u"Report\"\r\n@PJL EOJ\x1b%-12345X", page.info, page.header);
  EXPECT_NE(job.find("@PJL SET USERNAME = \"eve'  @PJL SET COPIES = 99\"\r\n"), std::string::npos) << job;
  EXPECT_NE(job.find("@PJL JOB NAME = \"Report'  @PJL EOJ %-12345X\"\r\n"), std::string::npos) << job;
  // The first and the last match are at the same place, so there is no second end line.
  EXPECT_EQ(job.find("\r\n@PJL EOJ"), job.rfind("\r\n@PJL EOJ"));  // only the job's own end
  EXPECT_EQ(job.find("\r\n@PJL SET COPIES = 99"), std::string::npos);
}

TEST(PjlStream, EmptyDocumentNameIsNamed) {
  TestPage page = MakePage(16, 1);
  // The empty name is accepted by InitializeImage and replaced with a fixed text, so the job name
  // is not left as empty quotes.
  EXPECT_NE(LinesOf(u"", page.info, page.header).find("@PJL JOB NAME = \"non document name\"\r\n"), std::string::npos);
}

TEST(PjlStream, NonAsciiTextsGoOutAsUtf8) {
  TestPage page = MakePage(16, 1);
  // U+00FC becomes the two bytes C3 BC and U+65E5 the three bytes E6 97 A5.
  EXPECT_NE(LinesOf(u"Bericht \u00fc\u65e5", page.info, page.header).find("\"Bericht \xc3\xbc\xe6\x97\xa5\""),
            std::string::npos);
}

// CalcPri takes a va_list, so this turns ordinary arguments into one.
INT Count(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const INT n = CalcPri(format, args);
  va_end(args);
  return n;
}

TEST(PjlStream, CalcPriCountsFormattedCharacters) {
  // 18 characters up to the number, 2 digits and the line end of 2 make 22.
  EXPECT_EQ(Count(u"@PJL SET COPIES = %d\r\n", 12), 22);
  EXPECT_EQ(Count(u"%08d", 42), 8);
  EXPECT_EQ(Count(u"%s-%c", u"abc", u'x'), 5);
  // "ab" padded to 6, then |ff|FF, makes 12.
  EXPECT_EQ(Count(u"%-6s|%x|%X", u"ab", 255, 255), 12);
  EXPECT_EQ(Count(u"%.2f%%", 3.14159), 5);
  // The precision cuts the text to "ab" first, then the width pads it to 5.
  EXPECT_EQ(Count(u"%5.2s", u"abcdef"), 5);
}

// Numbers count as C's formatter writes them.
TEST(PjlStream, CalcPriCountsNumbersAsCFormatsThem) {
  for (const char* format : {"%d", "%+d", "% d", "%7d|", "%-7d|", "%07d", "%.4d", "%.0d", "%x", "%#X", "%#o", "%#.0o",
                             "%#.5x", "%u", "%o"}) {
    // Zero matters for %.0d, which writes no digit, and for %#.0o, which still writes one. INT_MIN
    // has no positive counterpart in an int, so its digits cannot be counted by simply negating
    // it.
    for (const int value : {0, 7, -42, 65535, INT_MIN}) {
      // Widening character by character is enough, as the formats are plain ASCII.
      const std::u16string wide(format, format + std::strlen(format));
      EXPECT_EQ(Count(wide.c_str(), value), std::snprintf(nullptr, 0, format, value)) << format << " " << value;
    }
  }
  for (const char* format : {"%f", "%.0f", "%#.0f", "%12.3f", "%e", "%.0E", "%g", "%#g", "%G", "%+.10g", "%-9.2e|"}) {
    // 9.999e99 rounds up to 1E+100 under %.0E, so the exponent gains a digit. 1e308 takes 316
    // characters under %f, and HUGE_VAL is infinity, which is written as a word.
    for (const double value : {0.0, 1.5, -2.5e-7, 9.999e99, 1e308, HUGE_VAL}) {
      const std::u16string wide(format, format + std::strlen(format));
      EXPECT_EQ(Count(wide.c_str(), value), std::snprintf(nullptr, 0, format, value)) << format << " " << value;
    }
  }
  // 13 digits, the bar and "ff" make 16.
  EXPECT_EQ(Count(u"%lld|%I64x", 1234567890123LL, 255LL), 16);
  EXPECT_EQ(Count(u"%hd", 70000), 4);  // 70000 as a short is 4464
}

// Widths and precisions of any size are counted, never formatted; a count beyond INT's range
// answers -1.
TEST(PjlStream, CalcPriCountsHugeWidthsWithoutFormattingThem) {
  // The largest count an INT can hold, and still a valid answer.
  EXPECT_EQ(Count(u"%2147483647d", 7), 2147483647);
  EXPECT_EQ(Count(u"%-2147483647s", u"ab"), 2147483647);
  EXPECT_EQ(Count(u"%.2147483646d", 7), 2147483646);
  // For a string the precision is only an upper limit, so two characters remain two.
  EXPECT_EQ(Count(u"%.2147483647s", u"ab"), 2);
  // The number itself needs 1000000002 characters, fewer than the width, so the width decides.
  EXPECT_EQ(Count(u"%2000000000.1000000000f", 1.5), 2000000000);
  EXPECT_EQ(Count(u"%.1500000000e", 1.5), 1500000006);  // "1." + 1500000000 digits + "e+00"
  // A negative width passed through the star means left alignment with its absolute value.
  // INT_MIN, tried below, has no such value in an int and gives -1.
  EXPECT_EQ(Count(u"%*d", -2147483647, 7), 2147483647);
  // Each part fits on its own; the sum is one too many.
  EXPECT_EQ(Count(u"%2147483647d%d", 7, 8), -1);
  // Here the width in the format is itself beyond INT's range, as is the precision in the last
  // line.
  EXPECT_EQ(Count(u"%99999999999999999999d", 7), -1);
  EXPECT_EQ(Count(u"%*d", INT_MIN, 7), -1);
  EXPECT_EQ(Count(u"%.99999999999999999999f", 1.5), -1);
}

// Relies on no job being open: the tests before it end theirs with TerminateImage. The last two
// calls are checked only for returning.
TEST(PjlStream, BuilderWithoutContextDoesNothing) {
  EXPECT_FALSE(SetPjlCmdHeader(10));
  EXPECT_FALSE(SetPjlCmdEnd());
  EXPECT_FALSE(SetPjlFaxCmd("x", 1));
  ClearPjlCmd();
  EndPjlCmd();
}

}  // namespace
}  // namespace pjltest
