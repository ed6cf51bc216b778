// An independent producer of PCL checks the reader: ghostscript prints one-page PostScript
// pictures (a PBM drawn as an imagemask, one device pixel a bit) as PCL 5 raster and as PCL XL, and
// the raster the reader decodes from its output is the PBM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pclread/job_reader.h"
#include "pclread/pcl5_reader.h"
#include "pclread/xl_reader.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::uint8_t>>;

// A picture with a black frame (so that its black bounding box is the picture) around a
// pseudo-random inside; rows packed as in a PBM, padding bits clear.
Rows Picture(int width, int height, unsigned seed) {
  const std::size_t rowBytes = (width + 7) / 8;
  Rows rows(height, std::vector<std::uint8_t>(rowBytes, 0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      if (frame || (seed >> 16) % 3 == 0) rows[y][x / 8] |= 0x80 >> (x % 8);
    }
  return rows;
}

void WritePbm(const fs::path& path, int width, const Rows& rows) {
  std::ofstream file(path, std::ios::binary);
  file << "P4\n" << width << " " << rows.size() << "\n";
  for (const auto& row : rows) file.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
}

Rows ReadPbm(const fs::path& path, int& width) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int height = 0;
  file >> magic >> width >> height;
  file.get();
  Rows rows(height, std::vector<std::uint8_t>((width + 7) / 8));
  for (auto& row : rows) file.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
  return rows;
}

// The PBM as a one-page PostScript program: an imagemask at 600 dpi, one pixel a device pixel.
void WritePostScript(const fs::path& path, int width, const Rows& rows) {
  std::ostringstream hex;
  for (const auto& row : rows)
    for (const std::uint8_t b : row) hex << "0123456789ABCDEF"[b >> 4] << "0123456789ABCDEF"[b & 15];
  std::ofstream file(path);
  file << "%!PS\n72 72 translate\n"
       << width * 72.0 / 600 << " " << rows.size() * 72.0 / 600 << " scale\n"
       << width << " " << rows.size() << " true [" << width << " 0 0 -" << rows.size() << " 0 " << rows.size() << "] {<"
       << hex.str() << ">} imagemask\nshowpage\n";
}

bool Black(const std::vector<std::uint8_t>& row, std::size_t x) {
  return x / 8 < row.size() && (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

// The part of the rasters' black pixels within their bounding box, packed as a PBM's rows.
Rows BlackBox(const std::vector<pclread::Raster>& rasters, int& width) {
  Rows all;
  for (const auto& raster : rasters) all.insert(all.end(), raster.rows.begin(), raster.rows.end());
  std::size_t top = all.size(), bottom = 0, left = SIZE_MAX, right = 0;
  for (std::size_t y = 0; y < all.size(); ++y)
    for (std::size_t x = 0; x < all[y].size() * 8; ++x)
      if (Black(all[y], x)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  if (top > bottom) return {};
  width = static_cast<int>(right - left + 1);
  Rows box(bottom - top + 1, std::vector<std::uint8_t>((width + 7) / 8, 0));
  for (std::size_t y = top; y <= bottom; ++y)
    for (std::size_t x = left; x <= right; ++x)
      if (Black(all[y], x)) box[y - top][(x - left) / 8] |= 0x80 >> ((x - left) % 8);
  return box;
}

std::vector<pclread::Raster> Decode(const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty() && bytes[0] == 0x1B && (bytes.size() < 2 || bytes[1] != '%'))
    return pclread::ReadPcl5(bytes).rasters;
  return pclread::ReadJob(bytes).rasters;
}

// Prints the PostScript file `ps` on ghostscript's `device` at 600 dpi on A4; the output's bytes.
std::vector<std::uint8_t> Ghostscript(const std::string& device, const fs::path& ps, const fs::path& out) {
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -sPAPERSIZE=a4 -sDEVICE=" + device +
                              " -sOutputFile=" + out.string() + " " + ps.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command << " (ghostscript is in scripts/packages.txt)";
  std::ifstream file(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

fs::path Folder() {
  const fs::path folder = fs::temp_directory_path() / ("pclread-gs-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

TEST(IndependentProducers, GhostscriptPathsReadAsTheirOperators) {
  const fs::path folder = Folder();
  {
    std::ofstream ps(folder / "paths.ps");
    ps << "%!PS\n100 100 200 150 rectfill\n"
          "100 300 moveto 200 320 lineto 250 400 lineto closepath fill\n"
          "100 500 moveto 200 500 200 600 100 600 curveto fill\nshowpage\n";
  }
  // pxlmono keeps paths as PCL XL paths (lj5mono sends the page as one image).
  std::vector<std::string> names;
  for (const std::string& line :
       pclread::ReadJob(Ghostscript("pxlmono", folder / "paths.ps", folder / "paths.pxl")).lines)
    names.push_back(line.substr(0, line.find(' ')));
  for (const char* expected : {"BeginPage", "Rectangle", "LinePath", "BezierPath", "PaintPath", "EndPage"})
    EXPECT_THAT(names, ::testing::Contains(expected));
  fs::remove_all(folder);
}

TEST(IndependentProducers, GhostscriptPagesDecodeToTheirPictures) {
  const fs::path folder = Folder();
  const struct { int width, height; } pictures[] = {{37, 5}, {64, 16}, {123, 9}};
  for (const char* device : {"ljet4", "ljet4pjl", "pxlmono", "lj5mono"}) {
    for (const auto& picture : pictures) {
      SCOPED_TRACE(std::string(device) + " " + std::to_string(picture.width) + "x" + std::to_string(picture.height));
      const fs::path pbm = folder / "page.pbm", ps = folder / "page.ps", out = folder / "page.out";
      WritePbm(pbm, picture.width, Picture(picture.width, picture.height, picture.width * 31u + picture.height));
      int width = 0;
      const Rows expected = ReadPbm(pbm, width);
      WritePostScript(ps, width, expected);
      const std::string command =
          "gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -sPAPERSIZE=a4 -sDEVICE=" + std::string(device) +
          " -sOutputFile=" + out.string() + " " + ps.string();
      ASSERT_EQ(std::system(command.c_str()), 0) << command << " (ghostscript is in scripts/packages.txt)";
      std::ifstream file(out, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      int decodedWidth = 0;
      const Rows decoded = BlackBox(Decode(bytes), decodedWidth);
      EXPECT_EQ(decodedWidth, width);
      EXPECT_EQ(decoded, expected);
    }
  }
  fs::remove_all(folder);
}

}  // namespace
