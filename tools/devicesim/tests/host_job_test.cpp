// The device's reading of host-rendered jobs: PJL lines, data blocks, decoded pages, pictures,
// and the refusal of malformed jobs.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <string>

#include "devicesim/received_host_job.h"
#include "platform_testing/fresh_root.h"

namespace devicesim {
namespace {

const std::string kUel = "\x1b%-12345X";

// T.6 data of a white page with one black pixel at the top left, coded by libtiff.
std::string MmrPage(std::uint32_t width, std::uint32_t height) {
  const std::string path = (platform_testing::CurrentRoot() / "page.tif").string();
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  std::string row((width + 7) / 8, '\0');
  for (std::uint32_t y = 0; y < height; ++y) {
    row[0] = y == 0 ? static_cast<char>(0x80) : 0;
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  tiff = TIFFOpen(path.c_str(), "r");
  std::string strip(static_cast<std::size_t>(TIFFRawStripSize(tiff, 0)), '\0');
  TIFFReadRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(tiff);
  return strip;
}

std::string Job(const std::string& data, const std::string& extra = "") {
  return kUel + "@PJL \r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET USERNAME = \"ann\"\r\n@PJL JOB NAME = \"Doc\"\r\n" +
         extra +
         "@PJL SET PAPERWIDTH = 40\r\n@PJL SET PAPERLENGTH = 8\r\n@PJL SET GDILENGTH = " + std::to_string(data.size()) +
         "\r\nPICDATA[" + data + "]\r\n@PJL EOJ\r\n" + kUel;
}

TEST(HostJob, ReadsLinesBlocksAndPages) {
  const std::string job = "\x1b%-12345X@PJL\r\n@PJL COMMENT " + Job(MmrPage(40, 8));  // with a driver preamble
  const ReceivedHostJob received = DecodeHostJob(job, DeviceState{});
  EXPECT_EQ(received.job.language, "GDIP");
  EXPECT_EQ(received.job.Setting("USERNAME"), "ann");
  EXPECT_TRUE(received.job.endOfJob);
  ASSERT_EQ(received.pages.size(), 1u);
  EXPECT_EQ(received.pages[0].width, 40u);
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
  EXPECT_EQ(static_cast<unsigned char>(head[19]), 40u);  // IHDR width
}

TEST(HostJob, DigestOfAnUnknownUser) {
  const std::string job = Job(MmrPage(40, 8), "@PJL SET DIGEST=00\r\n");
  EXPECT_EQ(DecodeHostJob(job, DeviceState{}).digest, DigestCheck::UnknownUser);
  DeviceState state;
  state.users.push_back({"ann", "pw", "", ""});
  EXPECT_EQ(DecodeHostJob(job, state).digest, DigestCheck::Mismatch);
}

TEST(HostJob, MalformedJobsAreRefusedWithAReason) {
  const std::string page = MmrPage(40, 8);
  std::string longer = Job(page);
  longer.replace(longer.find("GDILENGTH = ") + 12, std::to_string(page.size()).size(), "99999");
  struct Case {
    const char* name;
    std::string job;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"block past the end", longer, "runs past"},
      {"length not a number", kUel + "@PJL SET GDILENGTH = 1x\r\nPICDATA[x]\r\n", "not a number"},
      {"no block after the length", kUel + "@PJL SET GDILENGTH = 1\r\n@PJL EOJ\r\n", "not followed"},
      {"block not closed",
       kUel + "@PJL SET PAPERWIDTH = 8\r\n@PJL SET PAPERLENGTH = 1\r\n@PJL SET GDILENGTH = 1\r\nPICDATA[xx",
       "not closed"},
      {"block without length", kUel + "PICDATA[abc]\r\n", "without a length"},
      {"text that is not PJL", kUel + "hello\r\n", "not a PJL line"},
      {"page without size", kUel + "@PJL SET GDILENGTH = 1\r\nPICDATA[x]\r\n", "page without"},
      {"huge page",
       kUel + "@PJL SET PAPERWIDTH = 30000\r\n@PJL SET PAPERLENGTH = 30000\r\n" +
           "@PJL SET GDILENGTH = 1\r\nPICDATA[x]\r\n",
       "too large"},
      {"data that ends early", Job(page.substr(0, page.size() / 2)), "row"},
      {"bad data", Job(std::string(page.size(), '\0')), "row"},
      {"TIFF without end", std::string("II*\0garbage", 11), "without @PJL EOJ"},
      {"bad TIFF", std::string("II*\0garbage", 11) + "@PJL EOJ\r\n" + kUel, ""},
  };
  for (const Case& c : cases) {
    try {
      DecodeHostJob(c.job, DeviceState{});
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(HostJob, LimitsBoundTheWork) {
  HostJobOptions options;
  options.job.maxJobBytes = 100;
  EXPECT_THROW(DecodeHostJob(Job(std::string(200, 'x')), DeviceState{}, options), HostJobError);
  options = {};
  options.job.maxLineBytes = 10;
  EXPECT_THROW(DecodeHostJob(kUel + "@PJL SET A = 0123456789\r\n", DeviceState{}, options), HostJobError);
  options = {};
  options.job.maxCommands = 3;
  EXPECT_THROW(DecodeHostJob(Job(MmrPage(40, 8)), DeviceState{}, options), HostJobError);
}

}  // namespace
}  // namespace devicesim
