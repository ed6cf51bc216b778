/*
 * Draws through a printer DC onto a recording driver and checks which driver entry points are
 * called, in what order, when the preferred one returns FALSE or is not hooked. Each table row
 * pairs driver settings and a drawing function with the exact log expected, and a single test runs
 * them all. The drawing calls are logged during EndPage, between DrvStartPage and DrvSendPage, so
 * the test empties the log just before it. Each row gets its own DC, so a pen selected by one row
 * does not reach the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platformgdi_testing/recorder_queue.h"

using namespace platformgdi_testing;
using namespace platform::gdi;

namespace {

using HostTest = RecorderQueueTest;

std::shared_ptr<const Image> Checker() {
  auto image = std::make_shared<Image>();
  image->width = image->height = 4;
  // 12 bytes per row is 4 pixels of 3 bytes, already a multiple of 4, so the rows need no padding.
  image->bgr.assign(4 * 12, 0);
  // Pixels with an odd x + y turn white: (1,0) fills bytes 3 to 5, (0,1) bytes 12 to 14.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2) std::fill_n(image->bgr.begin() + y * 12 + x * 3, 3, BYTE(0xFF));
  return image;
}

// Points downward. When DrvFillPath fails, the clip holds the pixels whose centres lie inside: at
// y = 20.5 the edges are at 20.625 and 29.375, giving columns 21 to 28, logged as (21,20,29,21).
const std::vector<PointD> kTriangle{{20, 20}, {30, 20}, {25, 24}};

struct Chain {
  const char* name;
  // Appended to the page size. `fail=` lists the entry points that return FALSE, joined by `+`; an
  // empty string leaves everything working.
  const char* settings;
  std::function<void(PrinterDc&)> draw;
  const char* trace;  // the lines between DrvStartPage and DrvSendPage
};

// The last two numbers are width and height, hence rect=(10,10,30,30) in the trace.
void Blit(PrinterDc& dc) { dc.PatBlt(10, 10, 20, 20, ROP3_PATCOPY); }
// Source and destination are both 4x4, which is what selects DrvCopyBits over DrvStretchBlt.
void Copy(PrinterDc& dc) { dc.StretchDIBits({10, 10, 14, 14}, {0, 0, 4, 4}, Checker(), ROP3_SRCCOPY); }
void Stretch(PrinterDc& dc) { dc.StretchDIBits({10, 10, 18, 18}, {0, 0, 4, 4}, Checker(), ROP3_SRCCOPY); }
// Same 8x8 target as the plain stretch, but a ROP other than SRCCOPY goes to DrvBitBlt, which
// takes a source point and no source size.
void StretchAnd(PrinterDc& dc) { dc.StretchDIBits({10, 10, 18, 18}, {0, 0, 4, 4}, Checker(), 0x88); }
void Fill(PrinterDc& dc) { dc.Polygon(kTriangle, true, false); }
void Cosmetic(PrinterDc& dc) { dc.Polygon(kTriangle, false, true); }
void Geometric(PrinterDc& dc) {
  // Width 4 makes the stroke geometric, so its fallback can fill the widened outline: bounds grow
  // by 2 on each side, from (20,20,30,24) to (18,18,32,26).
  dc.SelectPen({PS_SOLID, 4, 0});
  dc.Polygon(kTriangle, false, true);
}
void Line(PrinterDc& dc) {
  dc.MoveTo(5, 5);
  dc.LineTo(45, 25);
}
// The fallback fills before it strokes, so the outline lands on top of the interior.
void StrokeAndFill(PrinterDc& dc) { dc.Polygon(kTriangle, true, true); }

// Successive rows for one call fail one more link each, so every trace repeats the previous one
// with `-> FALSE` and adds the next attempt, if there is one.
const Chain kChains[] = {
    {"bitblt", "", Blit, "DrvBitBlt surf=100x80 clip=trivial rect=(10,10,30,30) rop4=0xF0F0 src=none brush\n"},
    {"bitblt failed", "fail=DrvBitBlt", Blit,
     "DrvBitBlt surf=100x80 clip=trivial rect=(10,10,30,30) rop4=0xF0F0 src=none brush -> FALSE\n"},
    {"bitblt not hooked", "hooks=0", Blit, ""},
    {"copy", "", Copy, "DrvCopyBits surf=100x80 clip=trivial rect=(10,10,14,14) src=(0,0)\n"},
    {"copy failed", "fail=DrvCopyBits", Copy,
     "DrvCopyBits surf=100x80 clip=trivial rect=(10,10,14,14) src=(0,0) -> FALSE\n"
     "DrvBitBlt surf=100x80 clip=trivial rect=(10,10,14,14) rop4=0xCCCC src=(0,0)\n"},
    {"copy and bitblt failed", "fail=DrvCopyBits+DrvBitBlt", Copy,
     "DrvCopyBits surf=100x80 clip=trivial rect=(10,10,14,14) src=(0,0) -> FALSE\n"
     "DrvBitBlt surf=100x80 clip=trivial rect=(10,10,14,14) rop4=0xCCCC src=(0,0) -> FALSE\n"},
    {"stretch", "", Stretch, "DrvStretchBlt surf=100x80 clip=trivial rect=(10,10,18,18) src=(0,0,4,4) mode=1\n"},
    {"stretch failed", "fail=DrvStretchBlt", Stretch,
     "DrvStretchBlt surf=100x80 clip=trivial rect=(10,10,18,18) src=(0,0,4,4) mode=1 -> FALSE\n"},
    {"stretch with a ROP", "", StretchAnd,
     "DrvBitBlt surf=100x80 clip=trivial rect=(10,10,18,18) rop4=0x8888 src=(0,0)\n"},
    {"fill", "", Fill, "DrvFillPath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) mix=0x0D0D alternate\n"},
    {"fill failed", "fail=DrvFillPath", Fill,
     "DrvFillPath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) mix=0x0D0D alternate -> FALSE\n"
     "DrvPaint surf=100x80 clip=complex[(21,20,29,21) (22,21,28,22) (23,22,27,23) (24,23,26,24)] mix=0x0D0D\n"},
    {"fill and paint failed", "fail=DrvFillPath+DrvPaint", Fill,
     "DrvFillPath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) mix=0x0D0D alternate -> FALSE\n"
     "DrvPaint surf=100x80 clip=complex[(21,20,29,21) (22,21,28,22) (23,22,27,23) (24,23,26,24)] mix=0x0D0D -> FALSE\n"
     "DrvBitBlt surf=100x80 clip=complex[(21,20,29,21) (22,21,28,22) (23,22,27,23) (24,23,26,24)] rect=(21,20,29,24) "
     "rop4=0xF0F0 src=none brush\n"},
    {"fill, paint and bitblt failed", "fail=DrvFillPath+DrvPaint+DrvBitBlt", Fill,
     "DrvFillPath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) mix=0x0D0D alternate -> FALSE\n"
     "DrvPaint surf=100x80 clip=complex[(21,20,29,21) (22,21,28,22) (23,22,27,23) (24,23,26,24)] mix=0x0D0D -> FALSE\n"
     "DrvBitBlt surf=100x80 clip=complex[(21,20,29,21) (22,21,28,22) (23,22,27,23) (24,23,26,24)] rect=(21,20,29,24) "
     "rop4=0xF0F0 src=none brush -> FALSE\n"},
    {"cosmetic stroke", "", Cosmetic,
     "DrvStrokePath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) cosmetic mix=0x0D0D\n"},
    {"cosmetic stroke failed", "fail=DrvStrokePath", Cosmetic,
     "DrvStrokePath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) cosmetic mix=0x0D0D -> FALSE\n"},
    {"geometric stroke failed", "fail=DrvStrokePath", Geometric,
     "DrvStrokePath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) geometric width=4 mix=0x0D0D -> FALSE\n"
     "DrvFillPath surf=100x80 clip=trivial path=[BEC4 BEC44] bounds=(18,18,32,26) mix=0x0D0D winding\n"},
    {"line", "", Line, "DrvLineTo surf=100x80 clip=trivial (5,5)-(45,25) bounds=(4,4,47,27) mix=0x0D0D\n"},
    {"line failed", "fail=DrvLineTo", Line,
     "DrvLineTo surf=100x80 clip=trivial (5,5)-(45,25) bounds=(4,4,47,27) mix=0x0D0D -> FALSE\n"
     "DrvStrokePath surf=100x80 clip=trivial path=[BE2] bounds=(5,5,45,25) cosmetic mix=0x0D0D\n"},
    {"stroke and fill", "", StrokeAndFill,
     "DrvStrokeAndFillPath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) cosmetic mix=0x0D0D\n"},
    {"stroke and fill failed", "fail=DrvStrokeAndFillPath", StrokeAndFill,
     "DrvStrokeAndFillPath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) cosmetic mix=0x0D0D -> FALSE\n"
     "DrvFillPath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) mix=0x0D0D alternate\n"
     "DrvStrokePath surf=100x80 clip=trivial path=[BEC3] bounds=(20,20,30,24) cosmetic mix=0x0D0D\n"},
};

TEST_F(HostTest, EachDrawingCallGoesDownItsFallbackChain) {
  for (const Chain& chain : kChains) {
    Configure(std::string("page=100x80;") + chain.settings);
    PrinterDc dc(kQueue, nullptr);
    dc.StartDoc(u"Doc");
    dc.StartPage();
    chain.draw(dc);
    // Drops whatever was logged up to here, including the previous row's EndDoc.
    Take();
    dc.EndPage();
    std::string trace = Take();
    const std::string start = "DrvStartPage\n", end = "DrvSendPage\n";
    // Must be an ASSERT: the cut below relies on this prefix being there.
    ASSERT_EQ(trace.rfind(start, 0), 0u) << chain.name << "\n" << trace;
    trace = trace.substr(start.size(), trace.size() - start.size() - end.size());
    EXPECT_EQ(trace, chain.trace) << chain.name;
    dc.EndDoc();
  }
}

}  // namespace
