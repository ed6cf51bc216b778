/*
 * Makes repeatable 1-bit pages, packs them as the library takes them, and compares them with what
 * the device simulator decodes. Pixels live in TestPage::rows, and the row stride follows from
 * header.Width, so the header size has to be set before the rows are allocated or drawn on.
 * SpoolCapture gathers the written job, and WithoutData masks the coded page data in it so that
 * the text around it can be compared.
 */
#include <gtest/gtest.h>

#include "page_fixture.h"

#include <cstring>
#include <random>

namespace pjltest {

std::vector<BYTE> TestPage::Buffer() const {
  PAGEBITMAPFILEHEADER bitmap{};
  bitmap.bfType = 0x4D42;
  // 62 is the 14-byte file header, the 40-byte info header and two 4-byte palette entries; the
  // pixel rows follow directly.
  bitmap.bfSize = static_cast<DWORD>(62 + rows.size());
  bitmap.bfOffBits = 62;
  bitmap.biSize = 40;
  bitmap.biWidth = header.Width;
  bitmap.biHeight = header.Height;
  bitmap.biPlanes = 1;
  bitmap.biBitCount = 1;
  bitmap.biSizeImage = static_cast<DWORD>(rows.size());
  bitmap.biXPelsPerMeter = bitmap.biYPelsPerMeter = 7874;
  // Entry 0 stays black from the zero initialisation, which matches White(): a set bit is white.
  bitmap.Palette[1] = 0x00FFFFFF;
  std::vector<BYTE> buffer(PAGE_RECORDS_SIZE + rows.size());
  std::memcpy(buffer.data(), &info, sizeof info);
  std::memcpy(buffer.data() + 128, &header, sizeof header);
  std::memcpy(buffer.data() + 640, &bitmap, sizeof bitmap);
  std::memcpy(buffer.data() + PAGE_RECORDS_SIZE, rows.data(), rows.size());
  return buffer;
}

TestPage MakePage(int width, int height, unsigned seed, INT devId) {
  TestPage page;
  page.info.DevId = devId;
  page.header.Resolution = 600;
  page.header.Width = static_cast<SHORT>(width);
  page.header.Height = static_cast<SHORT>(height);
  page.header.CopyNum = 1;
  // Starts all white, padding bits included, because SetBlack can only clear bits. At 640 x 480
  // the stride is 80 bytes, so rows holds 38400 and Length becomes 38462.
  page.rows.assign(page.Stride() * static_cast<std::size_t>(height), 0xFF);
  page.header.Length = static_cast<INT>(62 + page.rows.size());
  // The standard fixes the sequence of mt19937, and plain remainders are used on it, so a seed
  // gives the same page with every standard library. Adding or reordering draws changes the pages.
  std::mt19937 random(seed);
  const int lineHeight = std::max(4, height / 40);
  // A height of 480 gives bands of 12 rows starting at 12, 36, 60 and so on. A page of one row
  // gets no band, only the corner mark.
  for (int top = lineHeight; top + lineHeight < height; top += lineHeight * 2) {
    for (int x = width / 20; x < width - width / 20;) {
      const int word = 2 + static_cast<int>(random() % std::max(3, width / 12));
      for (int y = top; y < top + lineHeight - 1; ++y)
        for (int i = 0; i < word && x + i < width; ++i)
          if ((random() & 3) != 0) page.SetBlack(x + i, y);
      x += word + 1 + static_cast<int>(random() % std::max(2, width / 40));
    }
  }
  for (int y = 0; y < std::min(3, height); ++y) page.SetBlack(0, y);  // a mark that shows every turn
  page.SetBlack(std::min(1, width - 1), 0);
  return page;
}

TestPage Turned(const TestPage& page, bool right) {
  TestPage turned = page;
  turned.header.Width = page.header.Height;
  turned.header.Height = page.header.Width;
  // Stride() and Height() already see the swapped header here. The size can change with the row
  // padding: 656 x 500 takes 41000 bytes, its turn 41984, hence the new Length below.
  turned.rows.assign(turned.Stride() * static_cast<std::size_t>(turned.Height()), 0xFF);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (!page.White(x, y)) {
        // On a 640 x 480 page the top left pixel goes to (479, 0) when turned right and to (0,
        // 639) when turned left.
        if (right)
          turned.SetBlack(page.Height() - 1 - y, x);
        else
          turned.SetBlack(y, page.Width() - 1 - x);
      }
  turned.header.Length = static_cast<INT>(62 + turned.rows.size());
  return turned;
}

::testing::AssertionResult SamePixels(const TestPage& page, const devicesim::PageImage& decoded) {
  // The sizes must agree first, since the loops below read both pictures with the bounds of
  // `page`.
  if (static_cast<int>(decoded.width) != page.Width() || static_cast<int>(decoded.height) != page.Height())
    return ::testing::AssertionFailure() << "decoded " << decoded.width << " x " << decoded.height << ", sent "
                                         << page.Width() << " x " << page.Height();
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (page.White(x, y) != decoded.White(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
  return ::testing::AssertionSuccess();
}

void SpoolCapture::Write(LONG_PTR prtDev, const void* data, DWORD size) {
  // prtDev is the address that Device() gave out, so the capture must stay in place until the job
  // has ended.
  auto* capture = reinterpret_cast<SpoolCapture*>(prtDev);
  ++capture->calls;
  // The call is counted before the test: with failFromCall at 3, calls 1 and 2 are kept and the
  // third and later ones are dropped.
  if (capture->failFromCall != 0 && capture->calls >= capture->failFromCall) {
    capture->failed = true;
    return;
  }
  capture->bytes.append(static_cast<const char*>(data), size);
}

std::string WithoutData(const std::string& job) {
  std::string out;
  std::size_t position = 0;
  const std::string key = "@PJL SET GDILENGTH = ";
  while (true) {
    const std::size_t found = job.find(key, position);
    if (found == std::string::npos) break;
    const std::size_t lineEnd = job.find("\r\n", found);
    const std::size_t length = std::stoul(job.substr(found + key.size(), lineEnd - found - key.size()));
    const std::size_t dataStart = lineEnd + 2 + 8;  // "PICDATA[" or "TIFDATA["
    out += job.substr(position, found + key.size() - position) + "<n>\r\n" + job.substr(lineEnd + 2, 8) + "<data>";
    // Skips the block by its stated length, so page bytes that happen to look like the key are not
    // matched. The closing bracket is left for the next copy. A length running past the end of the
    // job makes the final substr throw.
    position = dataStart + length;
  }
  return out + job.substr(position);
}

}  // namespace pjltest
