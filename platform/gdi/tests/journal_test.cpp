// Journal pages: a page of every kind of operation comes back from its bytes field for field and
// plays to the same pixels; damaged bytes of every kind fail with JournalError; a page fitted to
// another device size is scaled on each axis.
#include "host/journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "host/playback.h"
#include "platformgdi/fonts.h"
#include "platformgdi_testing/kit.h"

namespace platform::gdi {
namespace {

bool Same(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class JournalTest : public ::testing::Test {
 protected:
  RealizeJournalFont realize = [this](const LOGFONTW& lf) {
    realized.push_back(lf);
    return std::shared_ptr<FONTOBJ>(RealizeFont(lf, FontTarget{}), ReleaseFont);
  };
  std::vector<LOGFONTW> realized;

  static Operation Op(RECTL bounds) {
    Operation op;
    op.bounds = bounds;
    op.brush = {LogBrush::Kind::kHatch, 0x0000FF, HS_CROSS};
    op.pen = {PS_DASH, 3.5, 0x00FF00};
    op.rop2 = R2_COPYPEN;
    return op;
  }

  // A one-bit image of `width` x `height` pixels in the colours `zero` and `one`, whose rows are
  // `rows` one after the other without padding, laid into rows padded to 4 bytes (padding zero).
  static std::shared_ptr<Image> OneBitImage(LONG width, LONG height, COLORREF zero, COLORREF one,
                                            const std::vector<BYTE>& rows) {
    auto image = std::make_shared<Image>();
    image->width = width, image->height = height;
    image->format = BMF_1BPP;
    image->colors[0] = zero, image->colors[1] = one;
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8, stride = (rowBytes + 3) / 4 * 4;
    image->bgr.assign(stride * std::size_t(height), 0);
    for (std::size_t y = 0; y < std::size_t(height); ++y)
      std::copy_n(rows.begin() + std::ptrdiff_t(y * rowBytes), rowBytes,
                  image->bgr.begin() + std::ptrdiff_t(y * stride));
    return image;
  }

  // The whole of `image` copied to its own size at the page's origin.
  static Operation Picture(const std::shared_ptr<Image>& image) {
    Operation op = Op({0, 0, image->width, image->height});
    op.what = ImageOp{{0, 0, image->width, image->height},
                      {0, 0, image->width, image->height},
                      std::make_shared<SharedImage>(image),
                      BYTE(ROP3_SRCCOPY),
                      COLORONCOLOR};
    return op;
  }

  // Every kind of operation, with a clip, a hatched brush (the blit's a pattern brush) and an
  // image of its own.
  DisplayList Page() {
    DisplayList page;
    auto image = std::make_shared<Image>();
    image->width = 3, image->height = 2;
    image->bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};

    // A one-bit pattern of two colours, 0 1 / 1 0.
    auto pattern = std::make_shared<Image>();
    pattern->width = 2, pattern->height = 2;
    pattern->format = BMF_1BPP;
    pattern->colors[0] = 0x0000FF, pattern->colors[1] = 0x00FF00;
    pattern->bgr = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    Operation blit = Op({10, 10, 60, 40});
    blit.what = BlitOp{{10, 10, 60, 40}, BYTE(ROP3_PATCOPY)};
    blit.clip = {{0, 0, 30, 100}, {40, 0, 100, 100}};
    blit.brush = {LogBrush::Kind::kPattern, 0, 0, pattern};
    page.push_back(blit);

    Operation picture = Op({20, 50, 50, 70});
    picture.what =
        ImageOp{{20, 50, 50, 70}, {0, 0, 3, 2}, std::make_shared<SharedImage>(image), BYTE(ROP3_SRCCOPY), COLORONCOLOR};
    page.push_back(picture);

    Operation path = Op({5, 5, 90, 90});
    path.what = PathOp{{{{{5 * 16, 5 * 16}, {90 * 16, 20 * 16}, {40 * 16, 90 * 16}}, true}}, true, true, true};
    page.push_back(path);

    Operation line = Op({0, 0, 100, 81});
    line.pen.width = 0;
    line.opaque = false;
    line.rop2 = R2_XORPEN;
    line.what = LineOp{{0, 0}, {99, 80}};
    page.push_back(line);

    Operation text = Op({10, 60, 90, 95});
    TextOp run;
    run.device.lfHeight = -20;
    run.device.lfUnderline = 1;
    run.font = realize(run.device);
    run.origin = {12, 80};
    run.text = u"Ab\u00e9";
    run.dx = {11, 12, 13};
    run.opaque = RECTL{10, 60, 90, 95};
    run.bars = {{12, 83, 60, 85}};
    run.fore = 0x0000FF;
    run.back = 0x00FFFF;
    text.what = run;
    page.push_back(text);
    return page;
  }

  // The page played on a 100x100 24 bpp bitmap, white first.
  static std::vector<BYTE> Play(const DisplayList& page) {
    constexpr LONG kSide = 100, kStride = kSide * 3;
    std::vector<BYTE> bits(kStride * kSide, 0xFF);
    HSURF hsurf = EngCreateBitmap({kSide, kSide}, kStride, BMF_24BPP, BMF_TOPDOWN, bits.data());
    SURFOBJ* so = EngLockSurface(hsurf);
    EXPECT_TRUE(PlayBand(page, PlaybackTarget{so, 0, 0, nullptr}, {0, 0}));
    EngUnlockSurface(so);
    EngDeleteSurface(hsurf);
    return bits;
  }
};

TEST_F(JournalTest, PageComesBackFieldForField) {
  const DisplayList page = Page();
  const std::vector<BYTE> bytes = WriteJournalPage(page);
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(std::memcmp(bytes.data(), "JRNL\x04\x00\x00\x00\x05\x00\x00\x00", 12), 0);
  // Framed in place after what a buffer holds: the recorded size, the DEVMODE's length and bytes,
  // the page's length and bytes, each length 32-bit little endian.
  std::vector<BYTE> framed{0x55};
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  const std::span<const BYTE> devmodeBytes(reinterpret_cast<const BYTE*>(&devmode), sizeof devmode);
  AppendJournalFrame(framed, {400, 300}, devmodeBytes, page);
  std::vector<BYTE> expected{0x55};
  const auto put = [&](std::size_t value) {
    for (int shift = 0; shift < 32; shift += 8) expected.push_back(BYTE(value >> shift));
  };
  put(400);
  put(300);
  put(devmodeBytes.size());
  expected.insert(expected.end(), devmodeBytes.begin(), devmodeBytes.end());
  put(bytes.size());
  expected.insert(expected.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(framed, expected);
  realized.clear();
  const DisplayList back = ReadJournalPage(bytes, realize);
  ASSERT_EQ(back.size(), page.size());
  for (std::size_t i = 0; i < page.size(); ++i) {
    SCOPED_TRACE(i);
    const Operation &a = page[i], &b = back[i];
    EXPECT_EQ(a.what.index(), b.what.index());
    EXPECT_TRUE(Same(a.bounds, b.bounds));
    ASSERT_EQ(a.clip.size(), b.clip.size());
    for (std::size_t c = 0; c < a.clip.size(); ++c) EXPECT_TRUE(Same(a.clip[c], b.clip[c]));
    EXPECT_EQ(a.brush.kind, b.brush.kind);
    EXPECT_EQ(a.brush.color, b.brush.color);
    EXPECT_EQ(a.brush.hatch, b.brush.hatch);
    EXPECT_EQ(a.pen.style, b.pen.style);
    EXPECT_EQ(a.pen.width, b.pen.width);
    EXPECT_EQ(a.pen.color, b.pen.color);
    EXPECT_EQ(std::memcmp(&a.world, &b.world, sizeof a.world), 0);
    EXPECT_EQ(a.rop2, b.rop2);
    EXPECT_EQ(a.opaque, b.opaque);
  }
  // The one-bit pattern comes back one-bit in its colours, playing the same.
  ASSERT_NE(back[0].brush.pattern, nullptr);
  EXPECT_EQ(back[0].brush.pattern->format, BMF_1BPP);
  EXPECT_EQ(back[0].brush.pattern->colors[0], 0x0000FFu);
  EXPECT_EQ(back[0].brush.pattern->colors[1], 0x00FF00u);
  EXPECT_EQ(back[0].brush.pattern->bgr, page[0].brush.pattern->bgr);
  const auto& image = std::get<ImageOp>(back[1].what);
  EXPECT_TRUE(Same(image.source, {0, 0, 3, 2}));
  EXPECT_EQ(image.image->Bits().bgr, std::get<ImageOp>(page[1].what).image->Bits().bgr);
  const auto& path = std::get<PathOp>(back[2].what);
  ASSERT_EQ(path.figures.size(), 1u);
  EXPECT_TRUE(path.figures[0].closed && path.fill && path.stroke && path.winding);
  EXPECT_EQ(path.figures[0].points[1].x, 90 * 16);
  const auto& text = std::get<TextOp>(back[4].what);
  EXPECT_EQ(text.text, u"Ab\u00e9");
  EXPECT_EQ(text.dx, (std::vector<INT>{11, 12, 13}));
  ASSERT_TRUE(text.opaque.has_value());
  ASSERT_EQ(text.bars.size(), 1u);
  EXPECT_TRUE(Same(text.bars[0], {12, 83, 60, 85}));
  EXPECT_EQ(text.fore, 0x0000FFu);
  EXPECT_EQ(text.back, 0x00FFFFu);
  ASSERT_EQ(realized.size(), 1u);  // the font realized again on the reading side
  EXPECT_EQ(realized[0].lfHeight, -20);
  EXPECT_EQ(realized[0].lfUnderline, 1);
  EXPECT_EQ(text.font->cxMax, std::get<TextOp>(page[4].what).font->cxMax);

  DisplayList drawn(page.begin(), page.begin() + 4), drawnBack(back.begin(), back.begin() + 4);
  const std::vector<BYTE> pixels = Play(drawn);
  EXPECT_NE(pixels, std::vector<BYTE>(pixels.size(), 0xFF));
  EXPECT_EQ(Play(drawnBack), pixels);
}

TEST_F(JournalTest, DamagedPagesFailWithAnError) {
  const std::vector<BYTE> good = WriteJournalPage(Page());
  // Every cut of the page.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(ReadJournalPage(std::span(good.data(), n), realize), JournalError) << "cut at " << n;

  auto put = [](std::vector<BYTE> bytes, std::size_t at, std::uint32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
    return bytes;
  };
  const std::size_t first = 12, kind = first + 4, clipCount = kind + 1 + 16;
  const std::uint32_t firstLength = *reinterpret_cast<const std::uint32_t*>(good.data() + first);
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"magic", put(good, 0, 0x4C4E5258)},
      {"version", put(good, 4, 1)},    // the format before text colours
      {"version 2", put(good, 4, 2)},  // the format before images in runs of pixels
      {"version 3", put(good, 4, 3)},  // the format before one-bit images kept one-bit
      {"operation count beyond the bytes", put(good, 8, 6)},
      {"operation count beyond the limit", put(good, 8, 0xFFFFFFFF)},
      {"length beyond the page", put(good, first, 0x7FFFFFFF)},
      {"length short of the fields", put(good, first, firstLength - 1)},
      {"clip count beyond its record", put(good, clipCount, 0x10000000)},
      {"kind",
       [&] {
         std::vector<BYTE> b = good;
         b[kind] = 9;
         return b;
       }()},
      {"bytes after the last operation", longer},
  };
  for (const auto& c : cases) EXPECT_THROW(ReadJournalPage(c.bytes, realize), JournalError) << c.what;

  // An image whose source runs past it and one of no pixels.
  DisplayList page = Page();
  std::get<ImageOp>(page[1].what).source = {0, 0, 4, 2};
  EXPECT_THROW(ReadJournalPage(WriteJournalPage(page), realize), JournalError) << "source outside the image";
  page = Page();
  std::get<TextOp>(page[4].what).dx = {1, 2};
  EXPECT_THROW(ReadJournalPage(WriteJournalPage(page), realize), JournalError) << "advances and text differ";
}

// A page recorded at 1000x800 pixels fitted to a device of 500x1600: x halves, y doubles.
// Images go into the page in runs of pixels: a mostly white picture takes a small share of its
// rows' bytes, comes back pixel for pixel (runs across rows, a one-bit image as its bits), and
// a run that claims more pixels than the image has, or none, is damage.
TEST_F(JournalTest, ImagesGoInRunsOfPixels) {
  constexpr LONG kWidth = 301, kHeight = 200;
  constexpr std::size_t kStride = (kWidth * 3 + 3) / 4 * 4;
  auto image = std::make_shared<Image>();
  image->width = kWidth, image->height = kHeight;
  image->bgr.assign(kStride * kHeight, 0);
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      BYTE* p = image->bgr.data() + std::size_t(y) * kStride + std::size_t(x) * 3;
      const bool stripe = y >= 50 && y < 60, dot = (x * 7 + y * 13) % 97 == 0;
      p[0] = stripe ? 0x10 : dot ? BYTE(x) : 0xFF;
      p[1] = stripe ? 0x20 : dot ? BYTE(y) : 0xFF;
      p[2] = stripe ? 0x30 : 0xFF;
    }
  const auto oneBit = OneBitImage(20, 3, 0x0000FF, 0xFFFFFF, {0xFF, 0xFF, 0xF0, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xA0});
  const DisplayList page{Picture(oneBit), Picture(image)};
  const std::vector<BYTE> bytes = WriteJournalPage(page);
  EXPECT_LT(bytes.size(), image->bgr.size() / 10);
  const DisplayList back = ReadJournalPage(bytes, realize);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(std::get<ImageOp>(back[1].what).image->Bits().bgr, image->bgr);
  const Image& oneBitBack = std::get<ImageOp>(back[0].what).image->Bits();
  EXPECT_EQ(oneBitBack.format, ULONG(BMF_1BPP));
  EXPECT_EQ(oneBitBack.bgr, oneBit->bgr);

  // The last run (the white below the last dot) is a count and one pixel at the page's end.
  const std::size_t lastRun = bytes.size() - 7;
  ASSERT_EQ(bytes[lastRun + 3] & 0x80, 0x80);
  for (const std::uint32_t count : {0x80000000u, 0x80000000u | 0x7FFFFFFFu, 0u}) {
    std::vector<BYTE> damaged = bytes;
    std::memcpy(damaged.data() + lastRun, &count, 4);
    EXPECT_THROW(ReadJournalPage(damaged, realize), JournalError) << std::hex << count;
  }
}

// The coded bytes of small pictures whose runs cross rows, as the coding defines them: a run of
// three pixels or more goes on from one row into the next, shorter ones join the literals around
// them wherever they began. Noise of more pixels than one literal count takes comes back whole.
TEST_F(JournalTest, RunsGoOnAcrossRows) {
  const auto pageOf = [](const std::shared_ptr<Image>& image) { return DisplayList{Picture(image)}; };
  // Pixels named by letters: A is 01 02 03, B 04 05 06 and so on.
  const auto pixel = [](char name) {
    const int n = (name - 'A') * 3;
    return std::vector<BYTE>{BYTE(n + 1), BYTE(n + 2), BYTE(n + 3)};
  };
  const struct {
    std::vector<std::string> rows;
    std::vector<std::pair<std::uint32_t, std::string>> coded;  // a count (top bit: repeated), its pixels
  } cases[] = {
      {{"AB", "BB", "BC"}, {{1, "A"}, {0x80000004u, "B"}, {1, "C"}}},
      {{"A", "A", "B", "A", "A"}, {{5, "AABAA"}}},
      {{"ABCBA", "DEFFF"}, {{7, "ABCBADE"}, {0x80000003u, "F"}}},
  };
  for (const auto& c : cases) {
    auto image = std::make_shared<Image>();
    image->width = LONG(c.rows[0].size()), image->height = LONG(c.rows.size());
    const std::size_t stride = (c.rows[0].size() * 3 + 3) / 4 * 4;
    image->bgr.assign(stride * c.rows.size(), 0);
    for (std::size_t y = 0; y < c.rows.size(); ++y)
      for (std::size_t x = 0; x < c.rows[y].size(); ++x)
        std::ranges::copy(pixel(c.rows[y][x]), image->bgr.begin() + std::ptrdiff_t(y * stride + x * 3));
    std::vector<BYTE> expected;
    for (const auto& [count, pixels] : c.coded) {
      expected.insert(expected.end(), {BYTE(count), BYTE(count >> 8), BYTE(count >> 16), BYTE(count >> 24)});
      for (char name : pixels) std::ranges::copy(pixel(name), std::back_inserter(expected));
    }
    const std::vector<BYTE> bytes = WriteJournalPage(pageOf(image));
    ASSERT_GT(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - std::ptrdiff_t(expected.size()), bytes.end()), expected) << c.rows[0];
    EXPECT_EQ(bytes[bytes.size() - expected.size() - 1], 1) << "the coding byte: runs of pixels";
    EXPECT_EQ(std::get<ImageOp>(ReadJournalPage(bytes, realize)[0].what).image->Bits().bgr, image->bgr);
  }

  // Noise, its rows' padding zero as the reader leaves it.
  constexpr LONG kWidth = 301, kHeight = 250;
  constexpr std::size_t kStride = (kWidth * 3 + 3) / 4 * 4;
  auto noise = std::make_shared<Image>();
  noise->width = kWidth, noise->height = kHeight;
  noise->bgr.resize(kStride * kHeight);
  std::uint32_t seed = 1;
  for (BYTE& b : noise->bgr) b = BYTE((seed = seed * 1103515245u + 12345u) >> 24);
  for (std::size_t y = 0; y < kHeight; ++y) noise->bgr[y * kStride + kWidth * 3] = 0;
  const DisplayList back = ReadJournalPage(WriteJournalPage(pageOf(noise)), realize);
  EXPECT_EQ(std::get<ImageOp>(back[0].what).image->Bits().bgr, noise->bgr);
}

// One-bit images stay one-bit in their two colours: odd widths in black and white, swapped and a
// coloured pair come back bit for bit and play the same; the bits go in runs of bytes (a byte run
// across rows as the pixel runs do); a damaged byte run is refused.
TEST_F(JournalTest, OneBitImagesKeepTheirBits) {
  // Rows of `width` pixels: a black bar at a third of the rows, a diagonal and white around them;
  // the padding zero.
  const auto oneBit = [](LONG width, LONG height, COLORREF zero, COLORREF one) {
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    std::vector<BYTE> rows(rowBytes * std::size_t(height), 0);
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x)
        if (y != height / 3 && x != y % width)
          rows[std::size_t(y) * rowBytes + std::size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
    return OneBitImage(width, height, zero, one, rows);
  };
  const struct { COLORREF zero, one; } palettes[] = {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0x3040F0, 0x20C010}};
  for (const LONG width : {1, 7, 9, 33, 301})
    for (const auto& palette : palettes) {
      SCOPED_TRACE(testing::Message() << width << " " << std::hex << palette.zero << " " << palette.one);
      const auto image = oneBit(width, 40, palette.zero, palette.one);
      const DisplayList page{Picture(image)};
      const std::vector<BYTE> bytes = WriteJournalPage(page);
      const DisplayList back = ReadJournalPage(bytes, realize);
      const Image& bits = std::get<ImageOp>(back[0].what).image->Bits();
      EXPECT_EQ(bits.format, ULONG(BMF_1BPP));
      EXPECT_EQ(bits.colors[0], palette.zero);
      EXPECT_EQ(bits.colors[1], palette.one);
      EXPECT_EQ(bits.bgr, image->bgr);
      EXPECT_EQ(Play(back), Play(page));
      if (width == 301) EXPECT_LT(bytes.size(), image->bgr.size() / 2);
    }

  // The coded bits as the coding defines them: the coding byte, the two colours, then byte runs
  // (without the rows' padding): a run of three 0F is shorter than its count and the next literal
  // count and stays literal; FF three times at the first row's end and five at the next row's start
  // is a run of eight; then the rest.
  const auto small = OneBitImage(56, 2, 0x112233, 0x445566,
                                 {0xF0, 0x0F, 0x0F, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34});
  const std::vector<BYTE> coded{2,    0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 4, 0, 0, 0,    0xF0,
                                0x0F, 0x0F, 0x0F, 8,    0, 0,    0x80, 0xFF, 2, 0, 0, 0, 0x12, 0x34};
  const std::vector<BYTE> bytes = WriteJournalPage({Picture(small)});
  ASSERT_GT(bytes.size(), coded.size());
  EXPECT_EQ(std::vector<BYTE>(bytes.end() - std::ptrdiff_t(coded.size()), bytes.end()), coded);
  EXPECT_EQ(std::get<ImageOp>(ReadJournalPage(bytes, realize)[0].what).image->Bits().bgr, small->bgr);

  // The last literals claim more bytes than the image has left, or none; a coding not known.
  const std::size_t lastCount = bytes.size() - 6;
  for (const std::uint32_t count : {3u, 0u, 0x80000003u}) {
    std::vector<BYTE> damaged = bytes;
    std::memcpy(damaged.data() + lastCount, &count, 4);
    EXPECT_THROW(ReadJournalPage(damaged, realize), JournalError) << std::hex << count;
  }
  std::vector<BYTE> unknown = bytes;
  unknown[bytes.size() - coded.size()] = 3;
  EXPECT_THROW(ReadJournalPage(unknown, realize), JournalError) << "coding";
}

// One-bit rows in runs of bytes: bytes without a run of eight go as they are, however many short
// runs they hold, a row's last run goes on into the next row, and literals end at 64 KiB.
TEST_F(JournalTest, OneBitRowsGoInRunsOfBytes) {
  using Bytes = std::vector<BYTE>;
  const auto repeat = [](std::size_t n, BYTE b) { return Bytes(n, b); };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Bytes that never repeat their neighbour, across rows too.
  Bytes counting(17 * 4000);
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = BYTE(i % 251 + 1);
  const Bytes first(counting.begin(), counting.begin() + 65536), rest(counting.begin() + 65536, counting.end());
  struct Case {
    std::size_t rowBytes;
    Bytes bits;                                          // the rows' bytes, one after the other
    std::vector<std::pair<std::uint32_t, Bytes>> coded;  // a count (top bit: repeated), its bytes
  };
  const Case cases[] = {
      {25,
       join({{1, 2, 3, 3, 4}, repeat(9, 0), {5, 6}, repeat(7, 7), {8, 9}}),
       {{5, {1, 2, 3, 3, 4}}, {0x80000009u, {0}}, {11, join({{5, 6}, repeat(7, 7), {8, 9}})}}},
      {12,
       join({{1, 2, 2, 3}, repeat(11, 0), {4, 5}, repeat(7, 6)}),
       {{4, {1, 2, 2, 3}}, {0x8000000Bu, {0}}, {9, join({{4, 5}, repeat(7, 6)})}}},
      {4000, counting, {{65536, first}, {std::uint32_t(rest.size()), rest}}},
  };
  for (const Case& c : cases) {
    const auto image = OneBitImage(LONG(c.rowBytes * 8), LONG(c.bits.size() / c.rowBytes), 0, 0xFFFFFF, c.bits);
    Bytes expected;
    for (const auto& [count, bytes] : c.coded) {
      expected.insert(expected.end(), {BYTE(count), BYTE(count >> 8), BYTE(count >> 16), BYTE(count >> 24)});
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    const Bytes bytes = WriteJournalPage(DisplayList{Picture(image)});
    ASSERT_GT(bytes.size(), expected.size() + 9);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.end() - std::ptrdiff_t(expected.size())))
        << c.rowBytes;
    EXPECT_EQ(bytes[bytes.size() - expected.size() - 9], 2) << "the coding byte: runs of bytes";
    EXPECT_EQ(std::get<ImageOp>(ReadJournalPage(bytes, realize)[0].what).image->Bits().bgr, image->bgr);
  }
}

TEST_F(JournalTest, FittedPageScalesEachAxis) {
  DisplayList page = Page();
  ScaleJournalPage(page, {1000, 800}, {500, 1600}, realize);
  EXPECT_TRUE(Same(page[0].bounds, {4, 19, 31, 81}));  // outward, and a pixel more
  EXPECT_TRUE(Same(page[0].clip[1], {20, 0, 50, 200}));
  EXPECT_TRUE(Same(std::get<BlitOp>(page[0].what).rect, {5, 20, 30, 80}));
  EXPECT_TRUE(Same(std::get<ImageOp>(page[1].what).rect, {10, 100, 25, 140}));
  EXPECT_TRUE(Same(std::get<ImageOp>(page[1].what).source, {0, 0, 3, 2}));  // image pixels stay
  const POINTFIX p = std::get<PathOp>(page[2].what).figures[0].points[1];
  EXPECT_EQ(p.x, 45 * 16);
  EXPECT_EQ(p.y, 40 * 16);
  const LineOp& line = std::get<LineOp>(page[3].what);
  EXPECT_EQ(line.to.x, 50);
  EXPECT_EQ(line.to.y, 160);
  EXPECT_DOUBLE_EQ(page[2].pen.width, 3.5);  // sqrt(0.5 * 2)
  EXPECT_FLOAT_EQ(page[2].world.eM11, 0.5f);
  EXPECT_FLOAT_EQ(page[2].world.eM22, 2.0f);
  const TextOp& text = std::get<TextOp>(page[4].what);
  EXPECT_EQ(text.device.lfHeight, -40);
  EXPECT_EQ(text.origin.x, 6);
  EXPECT_EQ(text.origin.y, 160);
  EXPECT_EQ(text.dx, (std::vector<INT>{6, 6, 7}));
  EXPECT_EQ(realized.back().lfHeight, -40);
  EXPECT_GT(text.font->cxMax, std::get<TextOp>(Page()[4].what).font->cxMax);  // twice the height
}

}  // namespace
}  // namespace platform::gdi
