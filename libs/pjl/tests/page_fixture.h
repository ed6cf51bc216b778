#pragma once

// Pages for the tests: text-like 1-bit content in the records the drivers hand over, and a spool
// writer that keeps what the library writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devicesim/page_image.h"
#include "tavpjlkit/tavpjlkit.h"

namespace pjltest {

struct TestPage {
  PAGEINFO info{};
  PAGEHEADER header{};
  std::vector<BYTE> rows;  // ((width + 15) / 16) * 2 bytes a row, 1 = white

  int Width() const { return header.Width; }
  int Height() const { return header.Height; }
  std::size_t Stride() const { return ((static_cast<std::size_t>(header.Width) + 15) / 16) * 2; }
  bool White(int x, int y) const { return (rows[y * Stride() + x / 8] >> (7 - x % 8)) & 1; }
  void SetBlack(int x, int y) { rows[y * Stride() + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8))); }
  // The PageImageBuffer: records, bitmap file header, rows.
  std::vector<BYTE> Buffer() const;
};

// A printer page (DevId 208) of lines of "words" drawn from `seed`, with an asymmetric mark in
// the top left corner so that every turn shows.
TestPage MakePage(int width, int height, unsigned seed = 1, INT devId = 208);

// The picture of `page` turned right (clockwise) or left.
TestPage Turned(const TestPage& page, bool right);

// Whether a decoded page shows exactly the pixels of `page`.
::testing::AssertionResult SamePixels(const TestPage& page, const devicesim::PageImage& decoded);

// Collects the job bytes, as a driver's spool writer does; can be told to drop what it is given
// from a call on, and then notes the failure itself, as the writer's owner must.
struct SpoolCapture {
  std::string bytes;
  int calls = 0;
  int failFromCall = 0;  // 0: never
  bool failed = false;

  static void Write(LONG_PTR prtDev, const void* data, DWORD size);
  LONG_PTR Device() { return reinterpret_cast<LONG_PTR>(this); }
};

// The job bytes with each data block's length and bytes replaced by "<n>" and "<data>", so the
// PJL text can be compared whatever the coder made of the pages.
std::string WithoutData(const std::string& job);

}  // namespace pjltest
