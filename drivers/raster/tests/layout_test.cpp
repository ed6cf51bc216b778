// Page geometry, sheet cells, borders and the settings repairs, with expectations worked out
// from the paper sizes and the rules of the sheet, not from the code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "entries.h"
#include "geometry.h"
#include "handoff.h"
#include "platform/text.h"
#include "paper_table.h"
#include "placement.h"
#include "settings.h"

namespace qx71xpgd {
namespace {

// Frees only the PDEV's own block, which came from calloc and so runs no destructors. What its
// fields point to, such as Palette or PageBitmap, has to be released by the test that had it made.
struct PdevDeleter {
  void operator()(Pdev* p) const { std::free(p); }
};
using PdevPtr = std::unique_ptr<Pdev, PdevDeleter>;

// A PDEV on the A4 (or another) paper at `dpi` with the record's defaults and `nup`.
PdevPtr MakePdev(SHORT paperCode, bool landscape, LONG dpi, INT nup = 0, INT order = 0) {
  // The job state is shared by every PDEV rather than kept in one, so a job left by an earlier
  // test would otherwise steer this one. A test that wants a job under way has to fill JobState()
  // after this call.
  ClearJobState();
  PdevPtr pdev(static_cast<Pdev*>(std::calloc(1, sizeof(Pdev))));
  driverrecord::InitDefaultPrinterData(pdev->Resolved.Record, u"missing.ini", false);
  pdev->Resolved.Record.LayoutSettings.NupLayout = nup;
  pdev->Resolved.Record.LayoutSettings.PageOrder = order;
  pdev->PaperCount = BuildPaperTable({}, pdev->Papers);
  // The table must be built first, as the search runs over its PaperCount entries. The driver's
  // paper codes are not the Windows ones: A4 is 0 here and 9 in dmPaperSize, Letter is 3 here and
  // 1 there.
  pdev->Resolved.PaperIndex = PaperIndexOfCode(std::span(pdev->Papers, pdev->PaperCount), paperCode);
  pdev->Resolved.PaperCode = paperCode;
  pdev->Resolved.Landscape = landscape;
  pdev->Page.Resolution = dpi;
  ComputePageGeometry(*pdev);
  return pdev;
}

TEST(PageGeometry, A4PortraitAt600Dpi) {
  const PdevPtr pdev = MakePdev(0, false, 600);
  const PageRecord& page = pdev->Page;
  EXPECT_EQ(page.PageWidth, 4960);  // 6 × 2100 × 100 / 254
  EXPECT_EQ(page.PageHeight, 7015);
  EXPECT_EQ(page.PrintableWidth, 4744);
  EXPECT_EQ(page.PrintableHeight, 6799);
  // 4960 is already 155 × 32, yet the bitmap is one step wider, 156 × 32 = 4992. The height goes
  // from 7015 to 220 × 32 = 7040.
  EXPECT_EQ(page.BitmapWidth, 4992);
  EXPECT_EQ(page.BitmapHeight, 7040);
  EXPECT_EQ(page.RowBytes, 624);
  // The stride is the 624 bytes of 4992 one-bit pixels, and 624 × 7040 = 4392960 before the 62 is
  // added.
  EXPECT_EQ(pdev->Stride * page.BitmapHeight + 62, 4393022);
  EXPECT_EQ(std::memcmp(page.Signature, "PDEV", 4), 0);
}

TEST(PageGeometry, TwoUpSheetIsTheTurnedPageScaledIntoHalves) {
  const PdevPtr pdev = MakePdev(0, false, 600, 1);
  const PageRecord& page = pdev->Page;
  // The caller asked for portrait; the two-up layout turns the sheet by itself, which swaps the
  // bitmap's sides.
  EXPECT_TRUE(page.Landscape);
  EXPECT_EQ(page.BitmapWidth, 7040);
  EXPECT_EQ(page.BitmapHeight, 4992);
  EXPECT_EQ(page.Rows, 1);
  EXPECT_EQ(page.Columns, 2);
  // Cell printable width (7015 − 2 × 216) / 2 = 3291 against 4744; height 4744 against 6799.
  EXPECT_EQ(ScaleFactor(*pdev), std::min(4744 * 1000 / 6799, 3291 * 1000 / 4744));
}

TEST(PageGeometry, ZoomHalvesTheLogicalResolution) {
  ClearJobState();
  PdevPtr pdev = MakePdev(0, false, 600);
  // Zoom is in per mille, so 500 is half size. It is set after MakePdev computed the geometry,
  // which is why the layout is derived again before the device is described.
  pdev->Resolved.Record.PaperSettings.Zoom = 500;
  pdev->ForPrintJob = 1;
  DeriveLayout(*pdev);
  GDIINFO info;
  FillGdiInfo(*pdev, info);
  EXPECT_EQ(info.ulLogPixelsX, 300u);
  EXPECT_EQ(info.ulHorzRes, 4744u / 2);
  // Without fit to paper nothing is centred: the page starts at the bitmap's corner.
  POINTL origin{0, 0};
  PlaceNupPage(pdev->Page, origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  // The palette is an engine object outside the PDEV's block, so the deleter would leak it. The
  // zeroed PDEV holds a null handle if none was made.
  if (pdev->Palette) EngDeletePalette(pdev->Palette);
}

// The graphic enhanced mode's device: one bit a pixel, eight colours in a 256-entry palette, a
// 16 × 16 halftone and its own primaries; the ANSI fonts named, no opaque pattern brushes.
TEST(PageGeometry, GraphicEnhancedModeDescribesItsOwnDevice) {
  PdevPtr pdev = MakePdev(0, false, 600);
  pdev->HasDevmode = 1;
  pdev->Devmode[0].dmPrintQuality = pdev->Devmode[0].dmYResolution = 600;
  // Together with the 600 dpi above this gives the 900 expected of ulDevicePelsDPI below: 600 ×
  // 150 / 100.
  pdev->Devmode[0].dmScale = 150;
  pdev->Resolved.Record.PaperSettings.GraphicEnhanced = 1;
  GDIINFO info;
  FillGdiInfo(*pdev, info);
  EXPECT_EQ(info.cBitsPixel, 1u);
  EXPECT_EQ(info.cPlanes, 1u);
  EXPECT_EQ(info.ulNumColors, 8u);
  EXPECT_EQ(info.ulNumPalReg, 256u);
  EXPECT_EQ(info.denStyleStep, 24u);
  EXPECT_EQ(info.ulDevicePelsDPI, 900u);
  EXPECT_EQ(info.ulHTPatternSize, 15u);
  EXPECT_EQ(info.flHTFlags, 0x28Au);
  // 4744 × 2539 / 60000 is 200.75, and the fraction is dropped.
  EXPECT_EQ(info.ulHorzSize, 200u);  // 4744 pixels × 2539 / 60000
  EXPECT_EQ(info.ulPanningHorzRes, 200u);
  EXPECT_EQ(info.ulPanningVertRes, info.ulVertSize);
  // Colour values in GDIINFO carry four implied decimals: 6700 is a chromaticity of 0.67, and the
  // gamma of 20000 further down is 2.0.
  EXPECT_EQ(info.ciDevice.Red.x, 6700u);
  EXPECT_EQ(info.ciDevice.Green.y, 7100u);
  EXPECT_EQ(info.ciDevice.Cyan.x, 0u);
  EXPECT_EQ(info.ciDevice.RedGamma, 20000u);
  EXPECT_EQ(info.ciDevice.MagentaInCyanDye, 0u);
  DEVINFO devInfo;
  FillDevInfo(*pdev, devInfo);
  EXPECT_EQ(devInfo.flGraphicsCaps, 0x11Cu);
  EXPECT_EQ(std::u16string(devInfo.lfDefaultFont.lfFaceName), u"");
  EXPECT_EQ(std::u16string(devInfo.lfAnsiVarFont.lfFaceName), u"CG Times (WN)");
  EXPECT_EQ(std::u16string(devInfo.lfAnsiFixFont.lfFaceName), u"CG Times (WN)");
  // Both ANSI fonts carry the same face name, so among the fields checked here the pitch and
  // family byte is what tells them apart.
  EXPECT_EQ(devInfo.lfAnsiVarFont.lfPitchAndFamily, 0x21);
  EXPECT_EQ(devInfo.lfAnsiFixFont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(devInfo.iDitherFormat, BMF_24BPP);
  if (pdev->Palette) EngDeletePalette(pdev->Palette);
}

TEST(SheetCells, PageOrdersFillTheGrid) {
  // Layout 3 is a 2 × 2 grid whose cells are numbered along the rows, 0 and 1 above 2 and 3. Entry
  // p − 1 of cells belongs to page p: with order 3, page 1 goes to cell 1 at the top right, page 2
  // to cell 3 below it, then pages 3 and 4 to cells 0 and 2.
  struct Case {
    INT nup, order;
    LONG cells[4];
  } cases[] = {
      {3, 0, {0, 1, 2, 3}},  // left to right, then down
      {3, 1, {0, 2, 1, 3}},  // down, then right
      {3, 2, {1, 0, 3, 2}},  // right to left, then down
      {3, 3, {1, 3, 0, 2}},  // down from the top right, then left
      {1, 0, {0, 1, 0, 1}},  // two a sheet
  };
  for (const Case& c : cases) {
    const PdevPtr pdev = MakePdev(0, false, 600, c.nup, c.order);
    // Page numbers count from 1 and run on across sheets while cells start again on each one, so
    // in the two-up case page 3 is back in cell 0.
    for (LONG p = 1; p <= 4; ++p)
      EXPECT_EQ(CellOfPage(pdev->Page, p), c.cells[p - 1])
          << "layout " << c.nup << " order " << c.order << " page " << p;
  }
}

// The division is a whole-number one: 600 / 200 gives 3 pixels, and 300 / 200 gives 1, not 2.
TEST(SheetCells, BordersAreResolutionOver200Wide) {
  for (LONG dpi : {600L, 300L}) {
    PdevPtr pdev = MakePdev(0, false, dpi, 1);
    pdev->Resolved.Record.LayoutSettings.SeparatorLine = 1;
    DeriveLayout(*pdev);
    pdev->Page.PageCounter = 1;
    // No page is printed here, so the test itself supplies the first page's size and zoom, taken
    // from the layout just derived, before the borders are drawn.
    pdev->Page.FirstDocWidth = pdev->Page.DocWidth;
    pdev->Page.FirstDocLength = pdev->Page.DocLength;
    pdev->Page.FirstZoom = ScaleFactor(*pdev);
    pdev->Page.ZoomPerMille = pdev->Page.FirstZoom;
    std::vector<BYTE> bitmap(pdev->BitmapBytes, 0xFF);
    DrawPageBorders(pdev->Page, bitmap.data(), pdev->Stride);
    // Along the middle row of the first cell, count the black run from the left.
    const LONG y = pdev->Page.BitmapHeight / 2;
    LONG x = 0;
    // A clear bit is black, and the highest bit of a byte is its leftmost pixel.
    auto black = [&](LONG px) { return !((bitmap[y * pdev->Stride + px / 8] >> (7 - px % 8)) & 1); };
    while (x < pdev->Page.BitmapWidth && !black(x)) ++x;
    LONG width = 0;
    while (black(x + width)) ++width;
    EXPECT_EQ(width, dpi / 200) << dpi;
  }
}

TEST(SheetRows, SidesMoveByMarginAndShiftAndBacksAreMirrored) {
  struct Case {
    const char* name;
    bool back, flip;
    LONG frontV, backV, backH;
    LONG x, y;  // a black pixel of the surface
    LONG toX, toY;
  } cases[] = {
      // Front: margins of 108 pixels, then the front vertical shift.
      {"front", false, false, 236, 0, 0, 5, 7, 5 + 108, 7 + 108 + 236},
      {"front at a byte edge", false, false, 0, 0, 0, 8, 0, 8 + 108, 108},
      // Back, mirrored both ways: x to width − 1 − (x + h + 108), y to height − 1 − y − 108 + s
      // with s the back vertical shift negated.
      {"back mirrored", true, true, 0, 50, 16, 3, 9, 4992 - 1 - (3 + 16 + 108), 7040 - 1 - 9 - 108 - 50},
      {"back upright", true, false, 0, -50, -16, 40, 60, 40 - 16 + 108, 60 + 108 - 50},
  };
  for (const Case& c : cases) {
    PdevPtr pdev = MakePdev(0, false, 600);
    std::vector<BYTE> surface(pdev->BitmapBytes, 0xFF);
    // Blackens one pixel of a white surface. For x = 5 the mask is 0x80 >> 5 = 0x04, so the byte
    // goes from 0xFF to 0xFB.
    surface[std::size_t(c.y) * pdev->Stride + std::size_t(c.x) / 8] &= BYTE(~(0x80 >> (c.x % 8)));
    pdev->BackSide = c.back;
    pdev->BackFlip = c.flip;
    // Shift holds the front's horizontal and the back's horizontal move, then the front's vertical
    // and the back's vertical one, in pixels. The other side's entries must not affect the page
    // being sent.
    pdev->Shift[2] = c.frontV;
    pdev->Shift[3] = c.backV;
    pdev->Shift[1] = c.backH;
    std::vector<BYTE> out;
    ASSERT_TRUE(AppendPageRows(*pdev, out, surface.data(), pdev->Stride)) << c.name;
    // The rows are appended to an empty buffer, so its size shows that a whole bitmap comes out
    // even when the content has moved; the uncovered rows and columns have to be white.
    ASSERT_EQ(out.size(), pdev->BitmapBytes) << c.name;
    std::vector<std::pair<LONG, LONG>> black;
    // Turns each clear bit back into page coordinates. All-white bytes are skipped by the inner
    // loop's condition, as nearly the whole page is white.
    for (std::size_t at = 0; at < out.size(); ++at)
      for (int bit = 0; out[at] != 0xFF && bit < 8; ++bit)
        if (!((out[at] >> (7 - bit)) & 1))
          black.emplace_back(LONG(at % pdev->Stride) * 8 + bit, LONG(at / pdev->Stride));
    // Comparing the full list, not just the expected spot, also catches a pixel drawn twice or
    // stray black from a badly filled edge.
    EXPECT_EQ(black, (std::vector<std::pair<LONG, LONG>>{{c.toX, c.toY}})) << c.name;
  }
}

// A dense row moved by every bit offset: each black pixel of the range lands at x + shift + margin,
// as a pixel-by-pixel model has it.
TEST(SheetRows, DenseRowsLandWherePixelByPixelMovesPutThem) {
  // The 108-pixel margin is itself 4 past a byte edge, so the bit offset is (h + 108) mod 8. These
  // shifts reach all eight: −4 and 4 give 0, 5 gives 1, 6 gives 2, −9 gives 3, and 0 to 3 give 4
  // to 7. Negative shifts also exercise the cut at the left edge.
  for (const LONG h : {-9L, -4L, 0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 13L}) {
    PdevPtr pdev = MakePdev(0, false, 600);
    const LONG width = pdev->SurfaceWidth, margin = pdev->Page.RowMarginX, y = 100;
    std::vector<BYTE> surface(pdev->BitmapBytes, 0xFF);
    BYTE* row = &surface[std::size_t(y) * pdev->Stride];
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so a failure repeats exactly. The byte is
    // taken from bit 16 up because the low bits of such a generator have short periods. The
    // unsigned arithmetic wraps by definition.
    for (LONG i = 0; i < width / 8; ++i) row[i] = BYTE((seed = seed * 1103515245 + 12345) >> 16);
    pdev->Shift[0] = h;
    std::vector<BYTE> out;
    ASSERT_TRUE(AppendPageRows(*pdev, out, surface.data(), pdev->Stride)) << h;
    const auto black = [](const BYTE* bits, LONG x) { return !((bits[x / 8] >> (7 - x % 8)) & 1); };
    std::vector<BYTE> expected(pdev->Stride, 0xFF);
    // The source columns that survive the move. With a width of 4992 and a margin of 108, h = 13
    // keeps 0 to 4762, the last landing on 4883, just inside the right margin. With h = −9 the
    // first nine columns drop out, and column 9 lands on 108, the left margin's edge.
    const LONG first = std::max<LONG>(-h, 0), last = std::min<LONG>(first + width - 2 * margin - std::abs(h), width);
    for (LONG x = first; x < last; ++x)
      if (black(row, x) && x + h + margin >= 0 && x + h + margin < width)
        expected[(x + h + margin) / 8] &= BYTE(~(0x80 >> ((x + h + margin) % 8)));
    // The vertical shifts are zero from calloc, so the row moves down by the margin alone.
    const BYTE* moved = &out[std::size_t(y + pdev->Page.RowMarginY) * pdev->Stride];
    EXPECT_EQ(std::vector<BYTE>(moved, moved + pdev->Stride), expected) << h;
  }
}

TEST(Settings, DevmodeRepairs) {
  Paper papers[kMaxPapers];
  const int count = BuildPaperTable({}, papers);
  const std::span<const Paper> table(papers, count);
  auto base = std::make_unique<driverrecord::DriverDevmode>();
  std::memset(base.get(), 0, sizeof *base);
  auto record = std::make_unique<driverrecord::PrinterData>();
  driverrecord::InitDefaultPrinterData(*record, u"missing.ini", false);
  // The base devmode has to be valid in both its private and its public part, so that the one
  // change a case makes is the only thing left to repair.
  driverrecord::CopyGroupsToDevmode(*record, *base);
  driverrecord::PublicChoices choices;
  choices.Paper.PaperSize = 9;
  choices.ResolutionIndex = 1;
  driverrecord::FillPublicDevmode(base.get(), choices);

  // Damaged values are repaired in place and the devmode is still accepted. The repair is often a
  // default, not the nearest legal value: a zoom of 100 goes to 1000, paper 77 becomes Letter, and
  // a user name filling all 68 characters with no terminator is emptied, not cut.
  struct Case {
    const char* name;
    void (*change)(driverrecord::DriverDevmode&);
    bool (*holds)(const driverrecord::DriverDevmode&);
  } cases[] = {
      {"1200 dpi", [](auto& d) { d.Public.dmPrintQuality = 1200; },
       [](const auto& d) {
         // The vertical resolution and the logical pixels must follow the repaired quality, or the
         // page would be laid out at two resolutions.
         return d.Public.dmPrintQuality == 600 && d.Public.dmYResolution == 600 && d.Public.dmLogPixels == 600;
       }},
      {"low quality", [](auto& d) { d.Public.dmPrintQuality = -2; },
       [](const auto& d) { return d.Public.dmPrintQuality == 300 && d.Public.dmLogPixels == 300; }},
      {"booklet without 2-up", [](auto& d) { d.Private.LayoutSettings.Booklet = 3; },
       [](const auto& d) { return d.Private.LayoutSettings.Booklet == 0; }},
      {"unknown paper", [](auto& d) { d.Public.dmPaperSize = 77; },
       [](const auto& d) { return d.Public.dmPaperSize == 1; }},
      {"zoom", [](auto& d) { d.Private.PaperSettings.Zoom = 100; },
       [](const auto& d) { return d.Private.PaperSettings.Zoom == 1000; }},
      {"long user name", [](auto& d) { std::fill_n(d.Private.AuthUserInfo.User.UserName, 68, u'a'); },
       [](const auto& d) { return d.Private.AuthUserInfo.User.UserName[0] == 0; }},
  };
  for (const Case& c : cases) {
    auto devmode = std::make_unique<driverrecord::DriverDevmode>(*base);
    c.change(*devmode);
    ASSERT_TRUE(ValidateDevmode(*devmode, table, true, u"missing.ini")) << c.name;
    EXPECT_TRUE(c.holds(*devmode)) << c.name;
  }
  auto wrongSize = std::make_unique<driverrecord::DriverDevmode>(*base);
  // A private part of another size is the one fault here that is refused and not repaired.
  wrongSize->Private.Header.PrivateSize = 4000;
  EXPECT_FALSE(ValidateDevmode(*wrongSize, table, true, u"missing.ini"));
}

TEST(Settings, InstalledOptionsConstrainTheDevmode) {
  // Options describe the installed hardware and go into the queue's record; change is what the
  // user's devmode asks for. A choice the hardware lacks falls back: source 3 becomes 7, the
  // Windows value for automatic selection, and losing duplex takes the booklet with it.
  struct Case {
    const char* name;
    void (*options)(driverrecord::DeviceOptions&);
    void (*change)(driverrecord::DriverDevmode&);
    bool (*holds)(const driverrecord::DriverDevmode&);
  } cases[] = {
      {"tray 3 without cassette 2", [](auto&) {}, [](auto& d) { d.Public.dmDefaultSource = 3; },
       [](const auto& d) { return d.Public.dmDefaultSource == 7; }},
      {"tray 3 with cassette 2", [](auto& o) { o.Cassette2 = 1; }, [](auto& d) { d.Public.dmDefaultSource = 3; },
       [](const auto& d) { return d.Public.dmDefaultSource == 3; }},
      {"cover from a missing large cassette", [](auto&) {}, [](auto& d) { d.Private.PaperSettings.CoverSource = 7; },
       [](const auto& d) { return d.Private.PaperSettings.CoverSource == 6; }},
      {"duplex without the unit", [](auto&) {},
       [](auto& d) { d.Private.LayoutSettings.Duplex = 1, d.Private.LayoutSettings.Booklet = 3; },
       [](const auto& d) { return d.Private.LayoutSettings.Duplex == 0 && d.Private.LayoutSettings.Booklet == 0; }},
      {"shift with a two-bin tray only", [](auto& o) { o.TwoBinTray = 1; },
       [](auto& d) { d.Private.PaperSettings.Shift = 1, d.Private.PaperSettings.OutputTray = 1; },
       [](const auto& d) { return d.Private.PaperSettings.Shift == 0 && d.Private.PaperSettings.OutputTray == 1; }},
      {"no bin options", [](auto&) {}, [](auto& d) { d.Private.PaperSettings.OutputTray = 1; },
       [](const auto& d) { return d.Private.PaperSettings.OutputTray == 0; }},
      {"criss-cross with a finisher", [](auto& o) { o.Finisher = 1; },
       [](auto& d) { d.Private.PaperSettings.CrissCross = 1, d.Private.PaperSettings.Shift = 1; },
       [](const auto& d) { return d.Private.PaperSettings.CrissCross == 0 && d.Private.PaperSettings.Shift == 1; }},
      {"punch without its unit", [](auto& o) { o.Finisher = 1; },
       [](auto& d) { d.Private.DestinationSettings.Punch.On = 1; },
       [](const auto& d) { return d.Private.DestinationSettings.Punch.On == 0; }},
  };
  for (const Case& c : cases) {
    auto record = std::make_unique<driverrecord::PrinterData>();
    driverrecord::InitDefaultPrinterData(*record, u"missing.ini", false);
    c.options(record->DeviceOptions);
    auto devmode = std::make_unique<driverrecord::DriverDevmode>();
    std::memset(devmode.get(), 0, sizeof *devmode);
    driverrecord::CopyGroupsToDevmode(*record, *devmode);
    // The change comes after the record's groups are copied, which would overwrite it.
    c.change(*devmode);
    ApplyInstalledOptions(*devmode, *record, -1);
    EXPECT_TRUE(c.holds(*devmode)) << c.name;
  }
}

TEST(Settings, ContrastLowersTheToneCurveWithinItsEnds) {
  // The stored byte is a sign and a magnitude: the top bit means minus and the low seven bits hold
  // 5. Read as two's complement it would be −123.
  const BYTE stored = 0x85;
  const auto contrast = driverrecord::ParseDitherContrast(std::span(&stored, 1));
  ASSERT_EQ(contrast, -5);
  driverrecord::DitherDefinition dither = driverrecord::BuiltInDitherDefinition();
  const driverrecord::DitherDefinition before = dither;
  AdjustToneCurve(dither, *contrast);
  const int n = dither.CellCount;
  // The two end cells keep their values whatever the contrast. The cells between move by −5 and
  // are held within 1 to 254, so a 4 would become 1.
  EXPECT_EQ(dither.ToneCurve[0], 254);
  EXPECT_EQ(dither.ToneCurve[n - 1], 1);
  for (int i = 1; i < n - 1; ++i) EXPECT_EQ(dither.ToneCurve[i], std::clamp(before.ToneCurve[i] - 5, 1, 254)) << i;
}

TEST(Settings, CustomPapersAndPortKinds) {
  // The sizes are converted by 2.54, so 148 gives 375.9, rounded to 376. Both results lie below
  // the smallest paper allowed, so they are raised to it.
  driverrecord::CustomPaperEntry entry{257, 1, 100, 148, {}};
  const Paper paper = CustomPaper(entry);
  EXPECT_EQ(paper.Width, 900);    // 254 limited to 900
  EXPECT_EQ(paper.Length, 1400);  // 376 limited to 1400
  EXPECT_EQ(paper.Code, 257);
  // The port's kind is read from its name: a file, a web address in either letter case, or a share
  // on another machine. A plain TCP port is none of these.
  for (const char16_t* port : {u"FILE:", u"http://device/print", u"HTTP://x", u"\\\\server\\queue"})
    EXPECT_TRUE(PortPrintsOnePagePerSheet(port)) << platform::WideToUtf8(port);
  EXPECT_FALSE(PortPrintsOnePagePerSheet(u"IP_127.0.0.1"));
}

TEST(Settings, FormNamesFollowThePaperNotItsPlace) {
  // The argument is a paper code, not an index: 1 and 43 are the Windows codes for Letter and the
  // Japanese postcard. A code with no built-in form gives an empty name, not a neighbour's.
  EXPECT_EQ(BuiltInFormName(1), u"Letter (8.5 x 11in)");
  EXPECT_EQ(BuiltInFormName(60), u"F4(210 x 330mm)");
  EXPECT_EQ(BuiltInFormName(43), u"Postcard (100 x 148mm)");
  EXPECT_EQ(BuiltInFormName(14), u"");
}

// Two PDEVs as a reset meets them: the old one at A4 portrait with a page still pending in its
// band loop, the new one at Letter landscape; the old one's zoom or fit-to-paper decides.
struct ResetPair {
  PdevPtr old = MakePdev(0, false, 600);
  PdevPtr fresh = MakePdev(3, true, 600);
  ResetPair(INT zoom, INT fit) {
    for (Pdev* p : {old.get(), fresh.get()}) {
      // calloc left these blank. ResetPdev receives the PDEVs as bare handles, so they get the
      // marks and size of real ones.
      std::memcpy(p->Signature, "Slot", 4);
      std::memcpy(p->TailSignature2, "SDEV", 4);
      p->Size = kPdevSize;
      p->HasDevmode = 1;
    }
    for (DEVMODEW& dm : old->Devmode) dm.dmPaperSize = 9, dm.dmOrientation = 1;
    for (DEVMODEW& dm : fresh->Devmode) dm.dmPaperSize = 1, dm.dmOrientation = 2;
    old->Resolved.Record.PaperSettings.Zoom = zoom;
    old->Resolved.Record.PaperSettings.FitToPaper = fit;
    old->PageBitmap = static_cast<BYTE*>(std::calloc(1, old->BitmapBytes));
    old->Page.PageCounter = 3;
    old->Page.PagePending = old->Page.PageStarted = old->Page.PageDrawn = 1;
    old->Page.BandPosition = 0;  // inside the band loop: nothing is sent at the reset
  }
  // After a handover both PDEVs point to one bitmap, which must be freed once. The new PDEV's
  // bitmap is freed here only if it is a different one; the old pointer is then freed in either
  // case. This runs before the members go, so both PDEVs can still be read.
  ~ResetPair() {
    if (fresh->PageBitmap != old->PageBitmap) std::free(fresh->PageBitmap);
    std::free(old->PageBitmap);
  }
};

TEST(Reset, AScaledPendingPageKeepsItsPaperAndBitmap) {
  // Either setting alone makes the pending page a scaled one: half zoom without fitting, or full
  // zoom with it.
  for (const auto& [zoom, fit] : {std::pair{500, 0}, std::pair{1000, 1}}) {
    ResetPair pair(zoom, fit);
    const BYTE* bitmap = pair.old->PageBitmap;
    ASSERT_TRUE(ResetPdev(reinterpret_cast<DHPDEV>(pair.old.get()), reinterpret_cast<DHPDEV>(pair.fresh.get())));
    const Pdev& fresh = *pair.fresh;
    EXPECT_EQ(fresh.Page.PageCounter, 3) << zoom;
    EXPECT_TRUE(fresh.Page.PagePending && fresh.Page.PageStarted && fresh.Page.PageDrawn) << zoom;
    for (const DEVMODEW& dm : fresh.Devmode) {
      EXPECT_EQ(dm.dmPaperSize, 9) << zoom;
      EXPECT_EQ(dm.dmOrientation, 1) << zoom;
    }
    // A4 portrait at 600 dpi, as the page was drawn.
    EXPECT_EQ(fresh.Page.BitmapWidth, 4992) << zoom;
    EXPECT_EQ(fresh.Page.BitmapHeight, 7040) << zoom;
    // The bitmap is passed on by pointer, not copied, so what was already drawn survives; the old
    // PDEV's flag records that it gave the block away.
    EXPECT_EQ(fresh.PageBitmap, bitmap) << zoom;
    EXPECT_TRUE(pair.old->BitmapHandedOver) << zoom;
  }
}

TEST(Reset, AnUnscaledPendingPageTakesTheNewPaper) {
  ResetPair pair(1000, 0);
  ASSERT_TRUE(ResetPdev(reinterpret_cast<DHPDEV>(pair.old.get()), reinterpret_cast<DHPDEV>(pair.fresh.get())));
  EXPECT_EQ(pair.fresh->Devmode[0].dmPaperSize, 1);
  EXPECT_EQ(pair.fresh->Page.BitmapWidth, 6624);  // Letter's 279 mm across at 600 dpi, rounded to 32
  // Here the old PDEV keeps its bitmap, as the new paper needs one of another size.
  EXPECT_EQ(pair.fresh->PageBitmap, nullptr);
  EXPECT_FALSE(pair.old->BitmapHandedOver);
}

// Edges worked out by hand from the binding rules: a later PDEV of a duplex job (A4 unless the
// paper changes) against the previous page, the first page and the cover orientation.
TEST(BindingEdge, ALaterPdevKeepsTheJobBoundOnItsSide) {
  // Edges are numbered 0 to 3. In the same-paper cases a change of edge swaps 0 with 1 and 2 with
  // 3. With an odd page count the swap starts from the previous page's edge, not the settings':
  // portrait then landscape goes from 2 to 3 although the settings say 1.
  struct Case {
    const char* name;
    bool duplex, landscape, firstLandscape, previousLandscape, otherPaper;
    INT jobPages, cover;
    LONG settingsEdge, firstEdge, previousEdge;
    LONG edge;
    bool pending, firstPageFlip;
  };
  const Case cases[] = {
      {"simplex turned page swaps", false, true, false, false, false, 2, 0, 1, 1, 1, 0, false, false},
      {"even count, other orientation than the cover", true, true, false, false, false, 2, 1, 1, 1, 1, 0, false, false},
      {"even count, no cover orientation", true, true, false, false, false, 2, 0, 1, 1, 1, 1, false, false},
      {"odd count, portrait then landscape", true, true, false, false, false, 3, 0, 1, 1, 2, 3, true, false},
      {"odd count, landscape then portrait, top edge", true, false, false, true, false, 3, 0, 1, 1, 0, 1, true, false},
      {"odd count, landscape then portrait, cover 2", true, false, false, true, false, 3, 2, 1, 1, 3, 2, true, false},
      {"other paper, landscape after a portrait first", true, true, false, false, true, 2, 2, 0, 1, 0, 2, true, true},
      {"other paper, portrait after a landscape first", true, false, true, true, true, 2, 2, 0, 2, 0, 0, true, true},
      {"other paper, cover 1", true, true, false, false, true, 2, 1, 0, 3, 0, 2, true, false},
  };
  for (const Case& c : cases) {
    const PdevPtr pdev = MakePdev(0, c.landscape, 600);
    // Filled only now, since MakePdev clears the job state, and before DeriveLayout, which reads
    // it.
    DriverJobState& job = JobState();
    job.PageSent = true;
    job.JobPages = c.jobPages;
    job.FirstPageLandscape = c.firstLandscape;
    job.FirstBindingEdge = c.firstEdge;
    job.Previous = {};
    job.Previous.Valid = true;
    job.Previous.PaperSize = 9;
    job.Previous.Landscape = c.previousLandscape;
    job.Previous.BindingEdge = c.previousEdge;
    pdev->HasDevmode = 1;
    pdev->Devmode[0].dmPaperSize = c.otherPaper ? 1 : 9;
    auto& record = pdev->Resolved.Record;
    record.LayoutSettings.Duplex = c.duplex;
    record.LayoutSettings.BindingSide = c.settingsEdge;
    record.PaperSettings.CoverOrientation = c.cover;
    DeriveLayout(*pdev);
    EXPECT_EQ(pdev->BindingEdge, c.edge) << c.name;
    EXPECT_EQ(pdev->EdgeChangePending != 0, c.pending) << c.name;
    EXPECT_EQ(pdev->FirstPageFlip != 0, c.firstPageFlip) << c.name;
    // A later PDEV may bind on another edge but must leave the job's first edge as it was, since
    // later decisions refer back to it.
    EXPECT_EQ(job.FirstBindingEdge, c.firstEdge) << c.name;
  }
}

TEST(BindingEdge, AJobsFirstPdevRemembersItsEdgeAndAPendingChangeReturnsToIt) {
  PdevPtr pdev = MakePdev(0, false, 600);
  auto& record = pdev->Resolved.Record;
  record.LayoutSettings.Duplex = 1;
  record.LayoutSettings.BindingSide = 0;
  record.PaperSettings.CoverOrientation = 2;
  DeriveLayout(*pdev);
  // No page has been sent, so this is the job's first PDEV. It remembers the edge from the
  // settings, 0, while its own edge is already turned to 1 by the cover.
  EXPECT_EQ(JobState().FirstBindingEdge, 0);
  EXPECT_EQ(pdev->BindingEdge, 1) << "a portrait page against a landscape cover";
  EXPECT_FALSE(pdev->EdgeChangePending);

  // After a corrected sheet: the saved back flip, and the first edge by the cover.
  JobState().FirstBindingEdge = 2;
  pdev->EdgeChangePending = 1;
  pdev->SavedBackFlip = 1;
  pdev->BackFlip = 0;
  ApplyPendingEdgeChange(*pdev);
  // The edge is worked out from the job's first edge, not the PDEV's current one: 2 turns into 3
  // for a portrait page against cover orientation 2. With orientation 1 below, it stays 2.
  EXPECT_EQ(pdev->BindingEdge, 3);
  EXPECT_EQ(pdev->BackFlip, 1);
  EXPECT_FALSE(pdev->EdgeChangePending);
  record.PaperSettings.CoverOrientation = 1;
  // Applying the change cleared the flag, so it is set again for the second round.
  pdev->EdgeChangePending = 1;
  ApplyPendingEdgeChange(*pdev);
  EXPECT_EQ(pdev->BindingEdge, 2);
}

}  // namespace
}  // namespace qx71xpgd
