// The device's reading of host-rendered jobs: PJL lines, data blocks, decoded pages, pictures,
// and the refusal of malformed jobs.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "devicesim/received_host_job.h"
#include "platform_testing/fresh_root.h"

namespace devicesim {
namespace {

// The PJL universal exit sequence, 9 bytes long. The hex escape ends at the percent sign, which is
// not a hex digit.
const std::string kUel = "\x1b%-12345X";

// A black run of the first row, from `from` up to `to` (not included).
struct Run {
  // The default is an empty run, which draws nothing. The end must not exceed the page width,
  // since WriteTiff uses it to index the row without a check.
  std::uint32_t from = 0, to = 0;
};

// A page as a TIFF file coded by libtiff (T.6, one strip): white with one black pixel at the top
// left and, with `rightEdge`, a black run that ends at the right edge (which pins the width), and
// `run`. Its path.
std::string WriteTiff(std::uint32_t width, std::uint32_t height, bool rightEdge, Run run = {}) {
  // Each call overwrites the same file, so a caller must read the page before it writes the next
  // one. MmrPage and TiffFile do so by returning the bytes as a string.
  const std::string path = (platform_testing::CurrentRoot() / "page.tif").string();
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // With this photometric setting a 0 bit is white, so a row filled with zero bytes is a blank
  // row.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  // One strip holds all the rows, which lets MmrPage take strip 0 as the data of the whole page.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  // One bit per pixel, rounded up to whole bytes: a width of 40 takes 5 bytes, and 33 would also
  // take 5.
  std::string row((width + 7) / 8, '\0');
  for (std::uint32_t y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), '\0');
    // The highest bit of a byte is its leftmost pixel, so 0x80 blackens pixel 0.
    if (y == 0) row[0] = static_cast<char>(0x80);
    // Blackens the last 12 pixels, so the width must be at least 12. At width 40 these are pixels
    // 28 to 39: the low half of byte 3 and all of byte 4.
    if (y == 0 && rightEdge)
      for (std::uint32_t x = width - 12; x < width; ++x) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    // Pixels are added to those already set. For the run 34 to 37, pixels 34, 35 and 36 set the
    // bits 0x20, 0x10 and 0x08 of byte 4.
    for (std::uint32_t x = run.from; y == 0 && x < run.to; ++x)
      row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  // Closing writes out the remaining data and the TIFF directory; until then the file cannot be
  // read back.
  TIFFClose(tiff);
  return path;
}

// The page's bare T.6 data.
std::string MmrPage(std::uint32_t width, std::uint32_t height, bool rightEdge = false, Run run = {}) {
  TIFF* tiff = TIFFOpen(WriteTiff(width, height, rightEdge, run).c_str(), "r");
  std::string strip(static_cast<std::size_t>(TIFFRawStripSize(tiff, 0)), '\0');
  // The raw read copies the coded bytes without decoding them, which is the form a PICDATA block
  // carries.
  TIFFReadRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(tiff);
  return strip;
}

// The page's TIFF file, as a fax job's data block.
std::string TiffFile(std::uint32_t width, std::uint32_t height) {
  std::ifstream in(WriteTiff(width, height, false), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Job(const std::string& data, const std::string& extra = "", const std::string& beforeEnd = "",
                std::uint32_t width = 40) {
  // The length line counts exactly the bytes between the brackets, zero bytes included. The text
  // in extra comes before the page's settings and beforeEnd between the block and the end of job,
  // so a case can place a faulty line at either point. The announced height is fixed at 8, so a
  // valid page must have 8 rows.
  return kUel + "@PJL \r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET USERNAME = \"ann\"\r\n@PJL JOB NAME = \"Doc\"\r\n" +
         extra + "@PJL SET PAPERWIDTH = " + std::to_string(width) +
         "\r\n@PJL SET PAPERLENGTH = 8\r\n@PJL SET GDILENGTH = " + std::to_string(data.size()) + "\r\nPICDATA[" + data +
         "]\r\n" + beforeEnd + "@PJL EOJ\r\n" + kUel;
}

// A fax job: its service number and digest before its TIFF page (`block` PICDATA to refuse it).
std::string FaxJob(const std::string& file, std::uint32_t width,
                   const std::string& serviceLine = "@PJL SET FAXSERVERID=00000042\r\n",
                   const std::string& digestLine = "@PJL SET DIGEST=ABCD\r\n", const std::string& block = "TIFDATA[") {
  // The announced width is independent of the one inside the TIFF file, so a test can make the two
  // disagree.
  return kUel + "@PJL \r\n@PJL ENTER LANGUAGE = GDIF\r\n" + serviceLine +
         "@PJL SET PAPERWIDTH = " + std::to_string(width) + "\r\n@PJL SET PAPERLENGTH = 8\r\n" + digestLine +
         "@PJL SET GDILENGTH = " + std::to_string(file.size()) + "\r\n" + block + file + "]\r\n@PJL EOJ\r\n" + kUel;
}

TEST(HostJob, ReadsLinesBlocksAndPages) {
  // The preamble's COMMENT line has no line end of its own, so the opening exit of the job from
  // Job falls in the middle of that line and must still be read.
  const std::string job = "\x1b%-12345X@PJL\r\n@PJL COMMENT " + Job(MmrPage(40, 8));  // with a driver preamble
  const ReceivedHostJob received = DecodeHostJob(job, DeviceState{});
  EXPECT_EQ(received.job.language, "GDIP");
  EXPECT_EQ(received.job.Setting("USERNAME"), "ann");
  EXPECT_TRUE(received.job.endOfJob);
  ASSERT_EQ(received.pages.size(), 1u);
  EXPECT_EQ(received.pages[0].width, 40u);
  // The arguments are column and row: WriteTiff blackens only column 0 of row 0, so its right-hand
  // neighbour and the pixel below it must be white.
  EXPECT_FALSE(received.pages[0].White(0, 0));
  EXPECT_TRUE(received.pages[0].White(1, 0));
  EXPECT_TRUE(received.pages[0].White(0, 1));
  EXPECT_EQ(received.digest, DigestCheck::Absent);

  const auto pictures = WritePagePictures(received, platform_testing::CurrentRoot() / "job-7.prn");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].filename(), "job-7-page-1.png");
  std::ifstream in(pictures[0], std::ios::binary);
  std::string head(24, '\0');
  in.read(head.data(), 24);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  // A PNG has 8 signature bytes, then the 4-byte length and 4-byte type of IHDR, then the width
  // with its highest byte first. Bytes 16 to 19 are thus the width, and 40 fits in the last of
  // them.
  EXPECT_EQ(static_cast<unsigned char>(head[19]), 40u);  // IHDR width
}

TEST(HostJob, DigestOfAnUnknownUser) {
  const std::string job = Job(MmrPage(40, 8), "@PJL SET DIGEST=00\r\n");
  EXPECT_EQ(DecodeHostJob(job, DeviceState{}).digest, DigestCheck::UnknownUser);
  DeviceState state;
  // The job names ann as its user, so adding her moves the outcome from an unknown user to a
  // digest that was compared and differs.
  state.users.push_back({"ann", "pw", "", ""});
  EXPECT_EQ(DecodeHostJob(job, state).digest, DigestCheck::Mismatch);
}

TEST(HostJob, MalformedJobsAreRefusedWithAReason) {
  const std::string page = MmrPage(40, 8);
  const std::string edge = MmrPage(40, 8, true);
  std::string longer = Job(page);
  // The 12 skipped characters are the key, the equals sign and its two spaces, so only the digits
  // are replaced. The new length exceeds what is left of the job.
  longer.replace(longer.find("GDILENGTH = ") + 12, std::to_string(page.size()).size(), "99999");
  const std::string good = Job(page);
  // The offset of the first data byte. The searched text ends both PICDATA[ and TIFDATA[, so this
  // serves print and fax jobs alike.
  const auto BlockAt = [](const std::string& job) { return job.find("DATA[") + 5; };
  const std::string junk = Job(page + "xyz"), wider = Job(edge, "", "", 48), narrower = Job(edge, "", "", 32);
  // Rows whose black runs reach past the announced width, though not to the page's edge.
  const std::string pastWidth = Job(MmrPage(40, 8, false, {34, 37}), "", "", 32);
  // Pixels 28 to 33 are black, so the run starts inside the announced 32 columns and ends outside
  // them.
  const std::string runToWidth = Job(MmrPage(40, 8, false, {28, 34}), "", "", 32);
  // Pixels 30, 31 and 32 are black: only one lies past the last announced column, 31, which
  // catches a check that is off by one.
  const std::string endingAtWidth = Job(MmrPage(40, 8, false, {30, 33}), "", "", 32);
  const std::string fax = FaxJob(TiffFile(40, 8), 48);
  const std::size_t endAt = good.find("@PJL EOJ");
  struct Case {
    const char* name;
    std::string job;
    const char* reason;
    std::size_t at;  // the byte offset the reason names; npos: not checked
  };
  const std::size_t any = std::string::npos;
  // Most cases change one thing in a job that is otherwise good. The TIFF strings give their
  // length, 11, because the zero byte inside would end them early. Cutting 7 bytes after the
  // opening exit removes the bare @PJL line with its line end, so the fault is reported at byte 9,
  // just after the exit.
  const std::vector<Case> cases = {
      {"block past the end", longer, "runs past", any},
      {"length not a number", Job(page, "@PJL SET GDILENGTH = 1x\r\nPICDATA[x]\r\n"), "not a number", any},
      {"no block after the length", Job(page, "@PJL SET GDILENGTH = 1\r\n"), "not followed", any},
      {"block not closed",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET PAPERWIDTH = 8\r\n@PJL SET PAPERLENGTH = 1\r\n" +
           "@PJL SET GDILENGTH = 1\r\nPICDATA[xx",
       "not closed", any},
      {"block without length", Job(page, "PICDATA[abc]\r\n"), "without a length", any},
      {"text that is not PJL", Job(page, "hello\r\n"), "not a PJL line", any},
      {"page without size",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET GDILENGTH = 1\r\nPICDATA[x]\r\n@PJL EOJ\r\n" + kUel,
       "page without", any},
      {"huge page",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET PAPERWIDTH = 30000\r\n@PJL SET PAPERLENGTH = 30000\r\n" +
           "@PJL SET GDILENGTH = 1\r\nPICDATA[x]\r\n@PJL EOJ\r\n" + kUel,
       "too large", any},
      {"data that ends early", Job(page.substr(0, page.size() / 2)), "row", any},
      {"bad data", Job(std::string(page.size(), '\0')), "row", any},
      {"TIFF without end", std::string("II*\0garbage", 11), "without @PJL EOJ", any},
      {"bad TIFF", std::string("II*\0garbage", 11) + "@PJL EOJ\r\n" + kUel, "", any},
      // The frame of the job.
      {"no opening exit", good.substr(kUel.size()), "universal exit", 0},
      {"no @PJL after the opening exit", kUel + good.substr(kUel.size() + 7), "@PJL", kUel.size()},
      {"no end of job", good.substr(0, endAt), "without @PJL EOJ", endAt},
      {"no closing exit", good.substr(0, good.size() - kUel.size()), "universal exit", good.size() - kUel.size()},
      {"bytes after the closing exit", good + "\r\n", "after the job's end", good.size()},
      {"another language before the end", Job(page, "", "@PJL ENTER LANGUAGE = PCL\r\n"), "LANGUAGE", endAt},
      {"a language that is not host-rendered", Job(page, "@PJL ENTER LANGUAGE = PCL\r\n"), "PCL", any},
      // The page data must be exactly the page the lines announce.
      {"junk after the end of the page's data", junk, "after the page's end-of-block", BlockAt(junk)},
      {"width that disagrees with the page", wider, "48 x 8", BlockAt(wider)},
      {"narrower than the page", narrower, "32 x 8", BlockAt(narrower)},
      {"narrower than a run within the row", pastWidth, "32 x 8", BlockAt(pastWidth)},
      {"narrower than a run that crosses it", runToWidth, "32 x 8", BlockAt(runToWidth)},
      {"narrower than a run that ends just past it", endingAtWidth, "32 x 8", BlockAt(endingAtWidth)},
      {"fax page that disagrees with the width", fax, "40 x 8 where", BlockAt(fax)},
      // A fax job's own lines.
      {"fax job without its service number", FaxJob(TiffFile(40, 8), 40, ""), "FAXSERVERID", any},
      {"fax job with a short service number", FaxJob(TiffFile(40, 8), 40, "@PJL SET FAXSERVERID=42\r\n"), "FAXSERVERID",
       any},
      {"fax job without its digest", FaxJob(TiffFile(40, 8), 40, "@PJL SET FAXSERVERID=00000042\r\n", ""), "DIGEST",
       any},
      {"fax job of T.6 pages",
       FaxJob(MmrPage(40, 8), 40, "@PJL SET FAXSERVERID=00000042\r\n", "@PJL SET DIGEST=ABCD\r\n", "PICDATA["),
       "PICDATA", any},
  };
  for (const Case& c : cases) {
    try {
      DecodeHostJob(c.job, DeviceState{});
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.reason), std::string::npos) << c.name << ": " << what;
      if (c.at != any) {
        // The closing bracket is part of the search so that an expected offset of 9 does not match
        // a message that names 95.
        EXPECT_NE(what.find("at byte " + std::to_string(c.at) + ")"), std::string::npos) << c.name << ": " << what;
      }
    }
  }
  // The unchanged jobs must pass, otherwise the refusals above could stem from the builders rather
  // than from the change each case makes.
  EXPECT_NO_THROW(DecodeHostJob(good, DeviceState{}));
  EXPECT_NO_THROW(DecodeHostJob(Job(edge), DeviceState{}));
  EXPECT_NO_THROW(DecodeHostJob(FaxJob(TiffFile(40, 8), 40), DeviceState{}));
}

TEST(HostJob, LimitsBoundTheWork) {
  HostJobOptions options;
  options.job.maxJobBytes = 100;
  EXPECT_THROW(DecodeHostJob(Job(std::string(200, 'x')), DeviceState{}, options), HostJobError);
  // Resetting the options leaves a single tightened limit in each step, so one limit cannot hide
  // another.
  options = {};
  options.job.maxLineBytes = 10;
  // The line has 23 characters before its line end, against a limit of 10.
  EXPECT_THROW(DecodeHostJob(kUel + "@PJL SET A = 0123456789\r\n", DeviceState{}, options), HostJobError);
  options = {};
  // The job from Job has seven @PJL lines that carry a command, well over the limit of 3, and its
  // page is valid.
  options.job.maxCommands = 3;
  EXPECT_THROW(DecodeHostJob(Job(MmrPage(40, 8)), DeviceState{}, options), HostJobError);
}

}  // namespace
}  // namespace devicesim
