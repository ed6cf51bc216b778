// The encoder on files through its callbacks, read back with libtiff by the device's decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "devicesim/page_image.h"
#include "tavsealr/tavsealr.h"

namespace {

// A file in memory behind the encoder's callbacks.
struct MemoryFile {
  std::string bytes;
  std::size_t position = 0;
  // The handle is the object's address, so the object must not move while a state uses it.
  HANDLE Handle() { return this; }
  static MemoryFile& Of(HANDLE h) { return *static_cast<MemoryFile*>(h); }
  static BOOL Write(HANDLE h, const void* data, DWORD count) {
    MemoryFile& f = Of(h);
    // Grows the file when the write passes its end; a gap left by an earlier seek is filled with
    // zero bytes. Bytes inside the file are overwritten in place, which libtiff needs to link an
    // appended page.
    if (f.position + count > f.bytes.size()) f.bytes.resize(f.position + count);
    f.bytes.replace(f.position, count, static_cast<const char*>(data), count);
    f.position += count;
    return TRUE;
  }
  static BOOL Read(HANDLE h, void* data, DWORD count) {
    MemoryFile& f = Of(h);
    // Fails instead of reading short, as the callback contract asks, so the tests depend on the
    // encoder cutting its reads at the end of the file.
    if (f.position + count > f.bytes.size()) return FALSE;
    f.bytes.copy(static_cast<char*>(data), count, f.position);
    f.position += count;
    return TRUE;
  }
  static LONGLONG Seek(HANDLE h, LONGLONG distance, DWORD method) {
    MemoryFile& f = Of(h);
    const LONGLONG base = method == TAVSEALR_FILE_BEGIN     ? 0
                          : method == TAVSEALR_FILE_CURRENT ? f.position
                                                            : f.bytes.size();
    // A position before the start is refused and the old one kept; one past the end is allowed.
    if (base + distance < 0) return -1;
    f.position = static_cast<std::size_t>(base + distance);
    return static_cast<LONGLONG>(f.position);
  }
};

// A picture in the encoder's row layout. At a width of 37 a row takes 6 bytes, and pixel 10 is bit
// 5 of byte 1, counted from the least significant bit.
struct Rows {
  LONG width, height;
  std::vector<BYTE> bytes;
  std::size_t Stride() const { return ((static_cast<std::size_t>(width) + 15) / 16) * 2; }
  bool White(LONG x, LONG y) const { return (bytes[y * Stride() + x / 8] >> (7 - x % 8)) & 1; }
};

Rows Random(LONG width, LONG height, unsigned seed) {
  Rows rows{width, height, {}};
  rows.bytes.resize(rows.Stride() * static_cast<std::size_t>(height));
  std::mt19937 random(seed);
  // Two random values joined by OR leave a bit black one time in four. The padding bits are random
  // too, so a coder that let them into the picture would be noticed. The fixed seed gives the same
  // picture on each run.
  for (BYTE& b : rows.bytes) b = static_cast<BYTE>(random() | random());  // mostly white
  return rows;
}

::testing::AssertionResult Same(const Rows& rows, const devicesim::PageImage& page) {
  // The sizes are compared first, so that the loops below stay inside both pictures.
  if (static_cast<LONG>(page.width) != rows.width || static_cast<LONG>(page.height) != rows.height)
    return ::testing::AssertionFailure() << "size " << page.width << " x " << page.height;
  for (LONG y = 0; y < rows.height; ++y)
    for (LONG x = 0; x < rows.width; ++x)
      if (rows.White(x, y) != page.White(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// Codes 120 rows as 50 and 70, once with a surplus row that must spoil the page and once cleanly,
// and compares the decoded picture with the source.
TEST(TavSealr, MmrPageInPiecesDecodesBitExact) {
  const Rows rows = Random(333, 120, 1);
  MemoryFile file;
  alignas(8) BYTE state[TAVSEALR_FAX_STATE_SIZE] = {};
  ASSERT_TRUE(FaxEncodeInit(state, rows.width, rows.height, TAVSEALR_WHITE_LEVEL, TAVSEALR_CODING_MMR, 600,
                            &MemoryFile::Write, &MemoryFile::Read, &MemoryFile::Seek, file.Handle()));
  ASSERT_TRUE(FaxEncodeOut(state, rows.bytes.data(), 50));
  ASSERT_TRUE(FaxEncodeOut(state, rows.bytes.data() + 50 * rows.Stride(), 70));
  EXPECT_FALSE(FaxEncodeOut(state, rows.bytes.data(), 1));  // past the page's end: the state is given up
  // The refused row already released the page, so there is nothing left to complete.
  ASSERT_FALSE(FaxEncodeFree(state));

  // Empties the file and rewinds it while its address, and so its handle, stays the same. The
  // state block is used again without clearing, which works because the failure marked it free.
  file = {};
  ASSERT_TRUE(FaxEncodeInit(state, rows.width, rows.height, TAVSEALR_WHITE_LEVEL, TAVSEALR_CODING_MMR, 600,
                            &MemoryFile::Write, &MemoryFile::Read, &MemoryFile::Seek, file.Handle()));
  ASSERT_TRUE(FaxEncodeOut(state, rows.bytes.data(), 50));
  ASSERT_TRUE(FaxEncodeOut(state, rows.bytes.data() + 50 * rows.Stride(), 70));
  ASSERT_TRUE(FaxEncodeFree(state));
  EXPECT_NE(file.bytes.substr(0, 2), "II");  // bare T.6, no TIFF around it
  EXPECT_TRUE(Same(rows, devicesim::DecodeMmrPage(file.bytes, 333, 120)));
}

// Writes three pages with three codings into one file through one state block. The first finds the
// file empty and starts a new TIFF; the other two are appended.
TEST(TavSealr, TiffPagesAppendToOneFile) {
  MemoryFile file;
  alignas(8) BYTE state[TAVSEALR_TIFF_STATE_SIZE] = {};
  std::vector<Rows> pages;
  for (DWORD coding : {TAVSEALR_CODING_MMR, TAVSEALR_CODING_MH, TAVSEALR_CODING_MR}) {
    // The widths come out as 201, 200 and 203, so pages decoded in the wrong order fail on their
    // size alone.
    pages.push_back(Random(200 + static_cast<LONG>(coding), 64, coding + 5));
    const Rows& rows = pages.back();
    ASSERT_TRUE(TiffEncodeInit(state, rows.width, rows.height, TAVSEALR_WHITE_LEVEL, coding, 200, &MemoryFile::Write,
                               &MemoryFile::Read, &MemoryFile::Seek, file.Handle()));
    ASSERT_TRUE(TiffEncodeOut(state, rows.bytes.data(), rows.height));
    ASSERT_TRUE(TiffEncodeFree(state));
  }
  const std::vector<devicesim::PageImage> decoded = devicesim::DecodeTiffPages(file.bytes);
  ASSERT_EQ(decoded.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Same(pages[i], decoded[i])) << "page " << i;
}

TEST(TavSealr, MissingRowsAreWhite) {
  Rows rows = Random(64, 10, 3);
  MemoryFile file;
  alignas(8) BYTE state[TAVSEALR_FAX_STATE_SIZE] = {};
  ASSERT_TRUE(FaxEncodeInit(state, 64, 10, TAVSEALR_WHITE_LEVEL, TAVSEALR_CODING_MMR, 600, &MemoryFile::Write,
                            &MemoryFile::Read, &MemoryFile::Seek, file.Handle()));
  // Gives 4 of the 10 rows; the free call has to code the other 6.
  ASSERT_TRUE(FaxEncodeOut(state, rows.bytes.data(), 4));
  ASSERT_TRUE(FaxEncodeFree(state));
  // The expected picture: rows are 8 bytes here, so everything from byte 32 on becomes white.
  std::fill(rows.bytes.begin() + 4 * rows.Stride(), rows.bytes.end(), 0xFF);
  EXPECT_TRUE(Same(rows, devicesim::DecodeMmrPage(file.bytes, 64, 10)));
}

// Bad sizes and calls on a free state must answer FALSE and leave the blocks usable for further
// calls.
TEST(TavSealr, RefusesBadCalls) {
  alignas(8) BYTE state[TAVSEALR_FAX_STATE_SIZE] = {};
  MemoryFile file;
  EXPECT_FALSE(FaxEncodeInit(state, 0, 10, TAVSEALR_WHITE_LEVEL, TAVSEALR_CODING_MMR, 600, &MemoryFile::Write,
                             &MemoryFile::Read, &MemoryFile::Seek, &file));
  // 40000 rows are more than kMaxSide (32767).
  EXPECT_FALSE(FaxEncodeInit(state, 10, 40000, TAVSEALR_WHITE_LEVEL, TAVSEALR_CODING_MMR, 600, &MemoryFile::Write,
                             &MemoryFile::Read, &MemoryFile::Seek, &file));
  // Both inits failed, so the block holds no page and the call is refused before the null rows
  // matter.
  EXPECT_FALSE(FaxEncodeOut(state, nullptr, 1));
  // A free block carries no live tag, so it makes no difference that this one was used for the fax
  // calls.
  EXPECT_FALSE(TiffEncodeFree(state));
  alignas(8) BYTE rotate[TAVSEALR_ROTATE_STATE_SIZE] = {};
  EXPECT_FALSE(RotateInit(rotate, -1, 5, &MemoryFile::Read, &MemoryFile::Seek, &file));
  BYTE out[4];
  // RotateInit clears the block before it checks the sizes, so the refused call left no tag and
  // Deliver stops there.
  EXPECT_FALSE(RotateOut(rotate, out, 1));
}

// Turning in pieces gives the page turned whole.
TEST(TavSealr, RotationInPieces) {
  const Rows source = Random(37, 21, 9);  // 37 pixels wide, 21 rows
  for (const bool right : {true, false}) {
    MemoryFile file;
    // The file holds the bare rows from its start, 21 rows of 6 bytes, which is the layout the
    // rotate calls read.
    file.bytes.assign(source.bytes.begin(), source.bytes.end());
    alignas(8) BYTE state[TAVSEALR_ROTATE_STATE_SIZE] = {};
    // The turned page: 21 pixels wide, 37 rows.
    ASSERT_TRUE(RotateInit(state, 37, 21, &MemoryFile::Read, &MemoryFile::Seek, file.Handle()));
    Rows turned{21, 37, {}};
    turned.bytes.resize(turned.Stride() * 37);
    // No rewind is needed between the pieces: Deliver seeks to the start of the file itself and
    // takes the next row from the state.
    ASSERT_TRUE((right ? RotateOut : LeftRotateOut)(state, turned.bytes.data(), 10));
    ASSERT_TRUE((right ? RotateOut : LeftRotateOut)(state, turned.bytes.data() + 10 * turned.Stride(), 27));
    // All 37 rows are delivered, so one more is refused before the buffer is touched, and the
    // comparison below still sees the whole page.
    EXPECT_FALSE((right ? RotateOut : LeftRotateOut)(state, turned.bytes.data(), 1));  // nothing left
    for (LONG y = 0; y < 37; ++y)
      for (LONG x = 0; x < 21; ++x) {
        // The turn worked backwards: turned right, pixel (0,0) comes from the source's bottom left
        // pixel (0,20); turned left, it comes from the top right one (36,0).
        const bool expected = right ? source.White(y, 20 - x) : source.White(36 - y, x);
        ASSERT_EQ(turned.White(x, y), expected) << (right ? "right " : "left ") << x << "," << y;
      }
  }
}

}  // namespace
