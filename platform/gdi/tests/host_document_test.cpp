/*
 * Prints through PrinterDc to a recorder driver and compares the log of the driver's entry points
 * with the expected order and arguments. Configure sets the page size, the banding or a failing
 * call and has to come before the DC that is to use it. Take hands over the log since the previous
 * Take, so a test calls it once just to drop the setup lines. Jobs counts what the queue holds,
 * which shows whether a failed or aborted document left a job behind.
 */
#include <gtest/gtest.h>

#include "platformgdi_testing/recorder_queue.h"
#include "platform/launcher.h"

using namespace platformgdi_testing;
using namespace platform::gdi;

namespace {

using HostTest = RecorderQueueTest;

TEST_F(HostTest, AnUnbandedPageIsPlayedOnceBetweenStartPageAndSendPage) {
  Configure("page=400x300");
  {
    // The inner scope destroys the DC before the log is taken, so the disabling of surface, PDEV
    // and driver is part of the expected text.
    PrinterDc dc(kQueue, nullptr);
    EXPECT_EQ(dc.DeviceCaps(HORZRES), 400);
    EXPECT_EQ(dc.DeviceCaps(VERTRES), 300);
    EXPECT_EQ(dc.DeviceCaps(LOGPIXELSX), 100);
    EXPECT_EQ(dc.DeviceCaps(TECHNOLOGY), int(DT_RASPRINTER));
    EXPECT_EQ(dc.StartDoc(u"Doc"), 1u);
    dc.StartPage();
    dc.SelectBrush({LogBrush::Kind::kSolid, 0x0000FF});
    // PatBlt takes a width and a height, the driver gets exclusive edges: 10 + 100 and 10 + 50
    // become (10,10,110,60).
    dc.PatBlt(10, 10, 100, 50, ROP3_PATCOPY);
    EXPECT_EQ(Jobs(), 1u);
    dc.EndPage();
    dc.EndDoc();
  }
  EXPECT_EQ(Take(),
            "DllMain attach\n"
            "DrvQueryDriverInfo 1\n"
            "DrvEnableDriver 0x30100 16\n"
            // Without the application's DEVMODE the queue's default, from its interface module.
            "DrvEnablePDEV address=\"Recorder, <port>\" device=\"Recorder\" patterns=6 printer=yes dm=\"Recorder\" "
            "orientation=1\n"
            "DrvCompletePDEV\n"
            "DrvEnableSurface 400x300 hooks=0x05FB\n"
            "DrvStartDoc \"Doc\" job=1\n"
            "DrvStartPage\n"
            "DrvBitBlt surf=400x300 clip=trivial rect=(10,10,110,60) rop4=0xF0F0 src=none brush\n"
            "DrvSendPage\n"
            "DrvEndDoc fl=0\n"
            "DrvDisableSurface\n"
            "DrvDisablePDEV\n"
            "DrvDisableDriver\n");
}

TEST_F(HostTest, AnInformationContextNamesOnlyThePortAndHasNoSurface) {
  {
    // The third argument makes this an information context, which answers queries but refuses
    // StartDoc.
    PrinterDc dc(kQueue, nullptr, true);
    EXPECT_THROW(dc.StartDoc(u"Doc"), DcError);
  }
  const std::string log = Take();
  EXPECT_NE(log.find("DrvEnablePDEV address=\"<port>\""), std::string::npos) << log;
  EXPECT_EQ(log.find("DrvEnableSurface"), std::string::npos) << log;
  EXPECT_EQ(Jobs(), 0u);
}

// The 300 rows are played as three bands of 100 on a 400x100 surface. Drawing is shifted up by the
// band's origin, and calls that miss a band are left out of it.
TEST_F(HostTest, ABandedPageIsPlayedPerBandShiftedAndCulled) {
  Configure("page=400x300;band=100");
  {
    PrinterDc dc(kQueue, nullptr);
    dc.StartDoc(u"Doc");
    Take();
    dc.StartPage();
    dc.PatBlt(10, 10, 100, 50, ROP3_PATCOPY);    // first band only
    // Rows 80 to 130 appear in two bands: in the first the clip stops at 100, in the second the
    // rectangle starts at 80 - 100 = -20 and the clip at 0. The rectangle keeps its full height
    // both times, so the clip alone does the cutting.
    dc.PatBlt(10, 80, 100, 50, ROP3_DSTINVERT);  // straddles the first two
    dc.PatBlt(10, 250, 40, 10, ROP3_PATCOPY);    // last band only
    // Clipped by the DC to two rectangles, one of which misses the drawing.
    dc.SetClipRects({{0, 0, 30, 300}, {200, 0, 400, 300}, {390, 290, 400, 300}});
    // Rows 220 to 240 lie in the band that starts at 200, hence 20 to 40 in the log. The clip
    // rectangle starting at row 290 is dropped, which leaves two.
    dc.PatBlt(0, 220, 400, 20, ROP3_PATCOPY);
    dc.SetClipRects({{300, 0, 400, 10}});
    dc.PatBlt(0, 220, 100, 20, ROP3_PATCOPY);  // outside its clip: never drawn
    dc.EndPage();
    // A banded page ends when DrvNextBand answers (-1,-1); there is no DrvSendPage as on an
    // unbanded page.
    EXPECT_EQ(Take(),
              "DrvStartPage\n"
              "DrvStartBanding -> (0,0)\n"
              "DrvBitBlt surf=400x100 clip=trivial rect=(10,10,110,60) rop4=0xF0F0 src=none brush\n"
              "DrvBitBlt surf=400x100 clip=rect(10,80,110,100) rect=(10,80,110,130) rop4=0x5555 src=none brush\n"
              "DrvNextBand -> (0,100)\n"
              "DrvBitBlt surf=400x100 clip=rect(10,0,110,30) rect=(10,-20,110,30) rop4=0x5555 src=none brush\n"
              "DrvNextBand -> (0,200)\n"
              "DrvBitBlt surf=400x100 clip=trivial rect=(10,50,50,60) rop4=0xF0F0 src=none brush\n"
              "DrvBitBlt surf=400x100 clip=complex[(0,20,30,40) (200,20,400,40)] rect=(0,20,400,40) rop4=0xF0F0 "
              "src=none brush\n"
              "DrvNextBand -> (-1,-1)\n");
    dc.EndDoc();
  }
}

TEST_F(HostTest, ResetBetweenPagesSwapsPdevAndSurfaceInOrderAndCarriesTheDocument) {
  Configure("page=400x300");
  PrinterDc dc(kQueue, nullptr);
  dc.StartDoc(u"Doc");
  dc.StartPage();
  dc.EndPage();
  Take();
  DEVMODEW landscape{};
  landscape.dmSize = sizeof landscape;
  std::copy(kQueue.begin(), kQueue.end(), landscape.dmDeviceName);
  landscape.dmOrientation = 2;
  // The new PDEV is enabled while the old one still exists, so DrvResetPDEV can carry state
  // across; only then are the old surface and PDEV disabled. DrvStartDoc follows again with the
  // same job number, because the document goes on.
  dc.Reset(landscape);
  EXPECT_EQ(dc.DeviceCaps(HORZRES), 300);
  EXPECT_EQ(Take(),
            "DrvEnablePDEV address=\"Recorder, <port>\" device=\"Recorder\" patterns=6 printer=yes dm=\"Recorder\" "
            "orientation=2\n"
            "DrvResetPDEV\n"
            "DrvCompletePDEV\n"
            "DrvEnableSurface 300x400 hooks=0x05FB\n"
            "DrvDisableSurface\n"
            "DrvDisablePDEV\n"
            "DrvStartDoc \"Doc\" job=1\n");
  dc.StartPage();
  dc.EndPage();
  dc.EndDoc();
  EXPECT_EQ(Take(), "DrvStartPage\nDrvSendPage\nDrvEndDoc fl=0\n");
}

TEST_F(HostTest, AbortDocEndsTheDocumentAsAbortedAndDropsTheJob) {
  Configure("page=400x300");
  PrinterDc dc(kQueue, nullptr);
  dc.StartDoc(u"Doc");
  dc.StartPage();
  dc.PatBlt(0, 0, 10, 10, ROP3_PATCOPY);
  Take();
  dc.AbortDoc();
  EXPECT_EQ(Take(), "DrvEndDoc fl=1 aborted\n");
  EXPECT_EQ(Jobs(), 0u);
  // The abort ended the document, so the page that was open can no longer be finished.
  EXPECT_THROW(dc.EndPage(), DcError);
}

TEST_F(HostTest, AJobCancelledInTheSpoolerAbortsTheDocumentAtTheNextCheck) {
  Configure("page=400x300;band=100");
  // The clock is declared before the DC, so it is destroyed after it. The test moves it by hand,
  // which makes the interval between two looks at the spooler independent of real time.
  platform::ManualClock clock;
  PrinterDc dc(kQueue, nullptr, false, clock);
  const DWORD job = dc.StartDoc(u"Doc");
  dc.StartPage();
  dc.EndPage();
  Take();
  // A queue viewer in another process cancels it.
  platform::LaunchRequest cancel;
  cancel.program = platform_testing::BinaryFolder() / "gdi_cancel_job";
  cancel.arguments = {"Recorder", std::to_string(job)};
  platform::Process viewer = platform::RealRunner().Run(cancel);
  // Waiting for the helper to exit guarantees that the job is cancelled before the next page is
  // printed.
  ASSERT_TRUE(viewer.Wait());
  ASSERT_EQ(viewer.ExitCode(), 0);
  // Within the interval of the last look the DC has not asked the spooler again.
  dc.StartPage();
  dc.EndPage();
  EXPECT_EQ(Take(),
            "DrvStartPage\nDrvStartBanding -> (0,0)\nDrvNextBand -> (0,100)\nDrvNextBand -> (0,200)\n"
            "DrvNextBand -> (-1,-1)\n");
  clock.Advance(std::chrono::seconds(1));
  dc.StartPage();
  // A plain try block, since the error code has to be checked as well as the exception type.
  try {
    dc.EndPage();
    ADD_FAILURE() << "EndPage of a cancelled job succeeded";
  } catch (const DcError& error) {
    EXPECT_EQ(error.Error(), ERROR_PRINT_CANCELLED);
  }
  // No DrvStartPage precedes the abort: the cancelled job is noticed before the page is played.
  EXPECT_EQ(Take(), "DrvEndDoc fl=1 aborted\n");
  EXPECT_EQ(Jobs(), 0u);
}

TEST_F(HostTest, ADriverRefusingThePdevOrTheDocumentLeavesNothingBehind) {
  Configure("fail=DrvEnablePDEV");
  try {
    PrinterDc dc(kQueue, nullptr);
    ADD_FAILURE() << "CreateDC succeeded";
  } catch (const DcError& error) {
    EXPECT_EQ(error.Error(), ERROR_UNKNOWN_PRINTER_DRIVER);
  }
  // DrvDisableDriver undoes the successful DrvEnableDriver, but no DrvDisablePDEV appears, as no
  // PDEV came into being.
  EXPECT_EQ(Take(),
            "DllMain attach\nDrvQueryDriverInfo 1\nDrvEnableDriver 0x30100 16\n"
            "DrvEnablePDEV address=\"Recorder, <port>\" device=\"Recorder\" patterns=6 printer=yes dm=\"Recorder\" "
            "orientation=1 -> FALSE\n"
            "DrvDisableDriver\n");

  Configure("fail=DrvStartDoc");
  PrinterDc dc(kQueue, nullptr);
  EXPECT_THROW(dc.StartDoc(u"Doc"), DcError);
  // The job goes away when the driver refuses the document, and StartPage then fails for want of
  // one.
  EXPECT_EQ(Jobs(), 0u);
  EXPECT_THROW(dc.StartPage(), DcError);
}

TEST_F(HostTest, AQueueWithoutItsDriverModuleFailsCreateDc) {
  std::u16string name = u"Missing Driver", env = u"Windows x64", path = u"nosuchdriver.dll";
  DRIVER_INFO_2W driver{3, name.data(), env.data(), path.data(), path.data(), path.data()};
  // Registering the driver succeeds although its module cannot be loaded, so the error shows up
  // only when a DC is created.
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)));
  PRINTER_INFO_2W info{};
  std::u16string queue = u"Orphan";
  info.pPrinterName = queue.data();
  info.pPortName = port_.data();
  info.pDriverName = name.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr);
  ClosePrinter(printer);
  try {
    PrinterDc dc(queue, nullptr);
    ADD_FAILURE() << "CreateDC succeeded";
  } catch (const DcError& error) {
    EXPECT_EQ(error.Error(), ERROR_MOD_NOT_FOUND);
  }
  EXPECT_THROW(PrinterDc(u"No Such Queue", nullptr), DcError);
}

}  // namespace
