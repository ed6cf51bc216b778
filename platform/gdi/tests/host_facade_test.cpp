/*
 * Drives the Windows-style calls on HDC handles, from CreateDCW to DeleteDC, and checks their
 * return values, the last error and what reaches the recorder driver. Drawing calls are recorded
 * and played to the driver at EndPage, so a Take just before EndPage drops the setup and leaves
 * the page for the next one. One test reads the printed page back as an image instead. Others
 * cover information and memory contexts, which share the calls but refuse some of them, and the
 * lifetime of selected objects.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform_testing/fresh_root.h"
#include "platformgdi_testing/kit.h"
#include "platformgdi_testing/recorder_queue.h"
#include "platformgdi/memory_dc.h"
#include "platformgdi/printer_gdi.h"

using namespace platformgdi_testing;

namespace {

using HostTest = RecorderQueueTest;

TEST_F(HostTest, AnApplicationPrintsThroughTheWindowsCallsWithAnisotropicMapping) {
  Configure("page=400x300");
  HDC dc = CreateDCW(u"WINSPOOL", kQueue.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(GetDeviceCaps(dc, platform::gdi::HORZRES), 400);
  DOCINFOW doc{sizeof doc, u"Mapped", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &doc), 1);
  EXPECT_EQ(StartPage(dc), 1);
  HBRUSH brush = CreateSolidBrush(0x00FF00);
  EXPECT_EQ(SelectObject(dc, brush), nullptr);  // no brush was selected before
  // The call returns the previous mode. It has to come before the extents, which Windows ignores
  // while the mode is MM_TEXT.
  EXPECT_EQ(SetMapMode(dc, platform::gdi::MM_ANISOTROPIC), platform::gdi::MM_TEXT);
  // 1000 x 1000 logical units onto 400 x 300 pixels, logical (0, 0) at pixel (10, 20).
  EXPECT_TRUE(SetWindowExtEx(dc, 1000, 1000, nullptr));
  EXPECT_TRUE(SetViewportExtEx(dc, 400, 300, nullptr));
  EXPECT_TRUE(SetViewportOrgEx(dc, 10, 20, nullptr));
  EXPECT_TRUE(PatBlt(dc, 100, 100, 250, 500, PATCOPY));  // pixels 10 + 40 .. 10 + 140, 20 + 30 .. 20 + 180
  // A world shift of 50 logical units moves the next one by 20 pixels across.
  XFORM shift{1, 0, 0, 1, 50, 0};
  // The world transform applies before the page mapping, so its 50 units are scaled by 400 / 1000
  // to 20 pixels.
  EXPECT_TRUE(SetWorldTransform(dc, &shift));
  EXPECT_TRUE(PatBlt(dc, 0, 0, 100, 100, PATCOPY));  // pixels 10 + 20 .. 10 + 60, 20 .. 20 + 30
  // A bottom-up 2 x 2 bitmap, drawn 1:1 in MM_TEXT.
  SetMapMode(dc, platform::gdi::MM_TEXT);
  // Returning to MM_TEXT resets neither the viewport origin nor the world transform, so both are
  // put back by hand; otherwise the bitmap would not land at (5, 5).
  SetViewportOrgEx(dc, 0, 0, nullptr);
  XFORM identity{1, 0, 0, 1, 0, 0};
  SetWorldTransform(dc, &identity);
  BITMAPINFO info{};
  // A positive height means bottom-up rows. Two 24-bit pixels take 6 bytes, padded to 8, which
  // gives the 16 bytes of the array below.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const BYTE bits[16] = {};
  // The result is the number of scan lines, not a flag.
  EXPECT_EQ(StretchDIBits(dc, 5, 5, 2, 2, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
  Take();
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(Take(),
            "DrvStartPage\n"
            "DrvBitBlt surf=400x300 clip=trivial rect=(50,50,150,200) rop4=0xF0F0 src=none brush\n"
            "DrvBitBlt surf=400x300 clip=trivial rect=(30,20,70,50) rop4=0xF0F0 src=none brush\n"
            "DrvCopyBits surf=400x300 clip=trivial rect=(5,5,7,7) src=(0,0)\n"
            "DrvSendPage\n");
  const DWORD query = 8;  // QUERYESCSUPPORT
  // The escape reaches the driver at once, without waiting for a page; in=4 is the size of the
  // DWORD passed.
  EXPECT_EQ(ExtEscape(dc, int(query), sizeof query, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 1);
  EXPECT_EQ(Take(), "DrvEscape 8 in=4 out=0\n");
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(HostTest, OneBitBitmapsDrawInTheirTwoColours) {
  // The pages setting names the folder where page-1.ppm is found below, so this test checks pixels
  // and not driver calls.
  Configure("page=40x20;hooks=0;pages=" + platform_testing::CurrentRoot().string());
  HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW doc{sizeof doc, u"Bits", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  StartPage(dc);
  // A bottom-up 3 x 2 bitmap, its colour table blue then yellow (blue first in each entry): the
  // bottom row 1 0 1, the top row 0 1 1.
  struct {
    // BITMAPINFO declares a single colour entry. This struct puts two right behind the header, the
    // layout a one-bit bitmap needs, and is cast for the call.
    BITMAPINFOHEADER header;
    DWORD colors[2];
  } info{{sizeof(BITMAPINFOHEADER), 3, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {0x0000FF, 0xFFFF00}};
  // Rows are padded to 4 bytes and the bottom one comes first. The highest bit is the leftmost
  // pixel: 0xA0 starts with 101, 0x60 with 011.
  const BYTE bits[8] = {0xA0, 0, 0, 0, 0x60, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(dc, 4, 6, 3, 2, 0, 0, 3, 2, bits, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          SRCCOPY),
            2);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  const auto page = ReadPnm((platform_testing::CurrentRoot() / "page-1.ppm").string());
  const ULONG blue = 0x0000FF, yellow = 0xFFFF00;  // 0x00RRGGBB
  // Listed from the top, so the second row of the bits comes first: 0 1 1 is blue, yellow, yellow.
  const ULONG expected[2][3] = {{blue, yellow, yellow}, {yellow, blue, yellow}};
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 3; ++x) EXPECT_EQ(page.At(4 + x, 6 + y), expected[y][x]) << x << "," << y;
  // The pixel just left of the bitmap must still be paper white.
  EXPECT_EQ(page.At(3, 6), 0xFFFFFFu);
}

TEST_F(HostTest, IntersectClipRectNarrowsTheClipAndAnEmptyOneClipsEverythingAway) {
  Configure("page=400x300");
  HDC dc = CreateDCW(u"WINSPOOL", kQueue.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW doc{sizeof doc, u"Clipped", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &doc), 1);
  EXPECT_EQ(StartPage(dc), 1);
  HBRUSH brush = CreateSolidBrush(0x00FF00);
  SelectObject(dc, brush);
  // Logical units are half pixels: (20, 20, 200, 100) is pixels (10, 10, 100, 50).
  EXPECT_EQ(SetMapMode(dc, platform::gdi::MM_ANISOTROPIC), platform::gdi::MM_TEXT);
  SetWindowExtEx(dc, 2, 2, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  EXPECT_EQ(IntersectClipRect(dc, 20, 20, 200, 100), 2);  // SIMPLEREGION
  // This rectangle is (50, 0, 200, 200) in pixels. Cut with (10, 10, 100, 50), it leaves columns
  // 50 to 100 and rows 10 to 50.
  EXPECT_EQ(IntersectClipRect(dc, 100, 0, 400, 400), 2);  // the two together: pixels (50, 10, 100, 50)
  EXPECT_TRUE(PatBlt(dc, 0, 0, 800, 600, PATCOPY));
  EXPECT_EQ(IntersectClipRect(dc, 300, 300, 300, 300), 1);  // NULLREGION: nothing is left
  // Drawing under an empty clip still succeeds. This call and the Rectangle below simply produce
  // no line in the log, which holds a single DrvBitBlt.
  EXPECT_TRUE(PatBlt(dc, 0, 0, 800, 600, PATCOPY));
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 800, 600), 1);  // and nothing comes back
  EXPECT_TRUE(Rectangle(dc, 0, 0, 800, 600));
  Take();
  EXPECT_EQ(EndPage(dc), 1);
  // The driver gets the full 400x300 rectangle with the clip beside it; the rectangle itself is
  // not cut down.
  EXPECT_EQ(Take(),
            "DrvStartPage\n"
            "DrvBitBlt surf=400x300 clip=rect(50,10,100,50) rect=(0,0,400,300) rop4=0xF0F0 src=none brush\n"
            "DrvSendPage\n");
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(HostTest, DeletingADcInTheMiddleOfADocumentAbortsIt) {
  HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
  DOCINFOW doc{sizeof doc, u"Left open", nullptr, nullptr, 0};
  ASSERT_EQ(StartDocW(dc, &doc), 1);
  StartPage(dc);
  Take();
  EXPECT_TRUE(DeleteDC(dc));
  // The document is aborted first, while its surface still exists. Surface, PDEV and driver are
  // then taken down in the reverse order of their setup.
  EXPECT_EQ(Take(), "DrvEndDoc fl=1 aborted\nDrvDisableSurface\nDrvDisablePDEV\nDrvDisableDriver\n");
  EXPECT_EQ(Jobs(), 0u);
}

TEST_F(HostTest, TheWindowsCallsAnswerTheirFailures) {
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Queue", nullptr, nullptr), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  HDC ic = CreateICW(nullptr, kQueue.c_str(), nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  DOCINFOW doc{sizeof doc, u"Doc", nullptr, nullptr, 0};
  // An information context is a valid handle, yet document calls answer it with SP_ERROR and the
  // invalid handle error.
  EXPECT_EQ(StartDocW(ic, &doc), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(EndPage(ic), SP_ERROR);
  // A refused mode returns 0, where a successful call returns the previous mode.
  EXPECT_EQ(SetMapMode(ic, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(DeleteDC(ic));
  // A deleted handle is recognised as such: a second DeleteDC fails, and the queries below answer
  // 0 or null.
  EXPECT_FALSE(DeleteDC(ic));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetDeviceCaps(ic, platform::gdi::HORZRES), 0);
  EXPECT_EQ(SelectObject(ic, nullptr), nullptr);
}

TEST_F(HostTest, OneSetOfCallsTellsPrinterAndMemoryContextsApart) {
  HDC ic = CreateICW(nullptr, kQueue.c_str(), nullptr, nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_NE(ic, nullptr);
  ASSERT_NE(memory, nullptr);
  // A memory DC holds no pen and prints no documents.
  HPEN pen = CreatePen(int(platform::gdi::PS_SOLID), 1, 0);
  // Null has two meanings here: a refusal, with the last error set, or, as for the information
  // context below, that nothing was selected before.
  EXPECT_EQ(SelectObject(memory, pen), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SelectObject(ic, pen), nullptr);  // no pen was selected before
  DOCINFOW doc{sizeof doc, u"Doc", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(memory, &doc), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // One font in both: each context starts with the same default font and measures an em of 20
  // pixels as the cell less its internal leading.
  LOGFONTW lf{};
  // A negative height asks for the em size, a positive one would ask for the cell height. That is
  // why the metrics are compared after taking off the internal leading.
  lf.lfHeight = -20;
  std::u16string_view face = u"Arial";
  // The zeroed LOGFONTW supplies the terminator after the copied name.
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ stock = SelectObject(ic, font);
  ASSERT_NE(stock, nullptr);
  // Getting the same handle back shows that both contexts began with one shared default font.
  EXPECT_EQ(SelectObject(memory, font), stock);
  for (HDC dc : {ic, memory}) {
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm)) << GetLastError();
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    // The whole face is the catalog's file.
    EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0),
              std::filesystem::file_size("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
  }
  EXPECT_FALSE(DeleteObject(pen));  // the information context holds it
  // The font is selected in both contexts, so deleting the memory DC releases only one of its two
  // holders. It can be deleted once the information context is gone too.
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_FALSE(DeleteObject(font));  // still held by the information context
  EXPECT_TRUE(DeleteDC(ic));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(stock));  // the default font stays
  // An ordinary font is really gone after its deletion, unlike the default font, so a second
  // attempt fails.
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(HostTest, DeviceCapabilitiesAsksTheQueuesInterfaceModule) {
  // The recorder's queue names the PCL queues' interface module.
  EXPECT_EQ(DeviceCapabilitiesW(kQueue.c_str(), nullptr, DC_PAPERS, nullptr, nullptr), 22);
  // With a null buffer the call returns just the count, so the array has room for 22 entries
  // before the second call fills it. The output parameter is typed as a string whatever the
  // capability, hence the casts.
  std::vector<WORD> papers(22);
  DeviceCapabilitiesW(kQueue.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), nullptr);
  EXPECT_EQ(papers.front(), 1);  // Letter
  EXPECT_EQ(papers[5], 9);       // A4
  EXPECT_EQ(papers.back(), 14);
  std::vector<POINTL> sizes(22);
  DeviceCapabilitiesW(kQueue.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr);
  // Sizes are in tenths of a millimetre and in the order of the paper list, so index 5 is A4
  // again: 210 x 297 mm.
  EXPECT_EQ(sizes[5].x, 2100);
  EXPECT_EQ(sizes[5].y, 2970);
  // Each resolution is a pair of LONGs, x then y; the checks below read x of the first pair and y
  // of the second.
  LONG resolutions[2][2] = {};
  EXPECT_EQ(
      DeviceCapabilitiesW(kQueue.c_str(), nullptr, DC_ENUMRESOLUTIONS, reinterpret_cast<LPWSTR>(resolutions), nullptr),
      2);
  EXPECT_EQ(resolutions[0][0], 600);
  EXPECT_EQ(resolutions[1][1], 300);
  // The same -1 stands for a capability that is not offered and for a queue that does not exist.
  EXPECT_EQ(DeviceCapabilitiesW(kQueue.c_str(), nullptr, DC_BINS, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Queue", nullptr, DC_PAPERS, nullptr, nullptr), -1);
}

}  // namespace
