// What is read from a scan file before it prints, and the share rule both ways.
#include <gtest/gtest.h>

#include <fstream>

#include "copyrelay/print_jobs.h"
#include "copyrelay/share_lookup.h"
#include "platform/share_table.h"
#include "platform_testing/fresh_root.h"

namespace copyrelay {
namespace {

// Builds the 18 bytes from the start of a JPEG to the end of the JFIF density, two bytes each way
// with the high one first: 300 is 0x01 0x2C. Nothing follows, so the result is as short as a
// readable header can be.
std::vector<unsigned char> Jfif(int unit, int x, int y) {
  return {0xFF,
          0xD8,
          0xFF,
          0xE0,
          0x00,
          0x10,
          'J',
          'F',
          'I',
          'F',
          0x00,
          0x01,
          0x01,
          static_cast<unsigned char>(unit),
          static_cast<unsigned char>(x >> 8),
          static_cast<unsigned char>(x),
          static_cast<unsigned char>(y >> 8),
          static_cast<unsigned char>(y)};
}

// Leaves 17 bytes, one too few for the vertical density.
std::vector<unsigned char> Short(std::vector<unsigned char> bytes) {
  bytes.pop_back();
  return bytes;
}

// Densities per centimetre are converted, 100 x 2.54 = 254. Whenever the header cannot be used the
// answer is 96 both ways, and one zero is enough for that: 0 x 200 gives 96 x 96, not 96 x 200.
TEST(ScanLoadingTest, TheResolutionComesOnlyFromAJfifHeaderWithADensity) {
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    int x, y;
  } cases[] = {
      {"dots per inch", Jfif(1, 200, 300), 200, 300},
      {"dots per centimetre", Jfif(2, 100, 100), 254, 254},
      {"zero density", Jfif(1, 0, 200), 96, 96},
      {"aspect ratio only", Jfif(0, 1, 1), 96, 96},
      {"shorter than the header", Short(Jfif(1, 200, 200)), 96, 96},
      {"no JFIF marker", {0xFF, 0xD8, 0xFF, 0xE1, 0, 0x10, 'E', 'x', 'i', 'f', 0, 0, 0, 1, 0, 200, 0, 200}, 96, 96},
  };
  for (const auto& c : cases) {
    const Resolution resolution = ScanResolution(c.bytes);
    EXPECT_EQ(resolution.x, c.x) << c.what;
    EXPECT_EQ(resolution.y, c.y) << c.what;
  }
}

TEST(ScanLoadingTest, FilesAboveTheBoundOrNoJpegAreNotLoaded) {
  const auto folder = platform_testing::CurrentRoot();
  const auto big = folder / "scan-1-1-A4-1.jpg";
  std::ofstream(big) << "x";
  // One byte above the limit, without writing that much to the disk.
  std::filesystem::resize_file(big, kScanFileLimit + 1);  // sparse
  EXPECT_FALSE(LoadScan(big.string()).has_value());
  const auto text = folder / "scan-1-1-A4-2.jpg";
  std::ofstream(text) << "not a picture";
  // The name is a proper scan name; it is the content that is refused.
  EXPECT_FALSE(LoadScan(text.string()).has_value());
  EXPECT_FALSE(LoadScan((folder / "missing.jpg").string()).has_value());
}

TEST(ScanLoadingTest, AHiddenShareIsNeitherOfferedNorFollowed) {
  std::filesystem::create_directories(platform::ShareTableFolder());
  const auto folder = platform_testing::CurrentRoot() / "admin";
  std::filesystem::create_directories(folder);
  // A share is a file in the table's folder, named after the share and holding its path. The
  // closing $ is what makes it hidden.
  std::ofstream(platform::ShareTableFolder() / "admin$") << "path=" << folder.string() << "\n";
  const Profile profile(platform_testing::CurrentRoot() / "Copyrelay.msf");
  const ShareLookup shares(profile);
  EXPECT_FALSE(shares.IsFolderShared(folder.string()));
  EXPECT_EQ(shares.GetShareName(folder.string(), 0), "");
  EXPECT_EQ(shares.GetSharePath("admin$", 0), "");  // a device list naming it watches nothing
  // The same folder now has a visible share too, and the lookup returns that one although the
  // hidden one still exists. Share names are matched without regard to case, so "ADMIN" finds it.
  std::ofstream(platform::ShareTableFolder() / "admin") << "path=" << folder.string() << "\n";
  EXPECT_EQ(shares.GetShareName(folder.string(), 0), "admin");
  EXPECT_EQ(shares.GetSharePath("ADMIN", 0), folder.string());
}

}  // namespace
}  // namespace copyrelay
