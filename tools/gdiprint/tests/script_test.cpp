/*
 * Tests the script language of gdiprint on two levels. The parser is checked alone, by the line
 * number and text of its faults and by the words it yields. Whole scripts are then run against a
 * recording queue, and the trace of driver calls is compared as text. The run tests share a
 * fixture that gives each script the same queue and folder, so a file written to the test's root
 * can be named plainly in a script.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

#include "gdiprint/run.h"
#include "platformgdi_testing/recorder_queue.h"

using namespace platformgdi_testing;

namespace {

TEST(ScriptTest, FaultsNameTheirLine) {
  const struct {
    // A std::string rather than a char pointer because one case holds a NUL: the explicit length 7
    // keeps the byte after "page\n", where a plain literal would end.
    std::string script;
    const char* message;
  } cases[] = {
      {"page\nfrobnicate 1\n", "line 2: unknown command \"frobnicate\""},
      {"\n\nrect 1 2 3\n", "line 3: \"rect\" takes 4 words, not 3"},
      {"document \"open quote\n", "line 1: a quote is not closed"},
      {"polygon fill 1 2 3 4 5\n", "line 1: polygon points come in pairs"},
      {"# comment\npage\nendpage extra\n", "line 3: \"endpage\" takes 0 words, not 1"},
      {std::string("page\n\0\n", 7), "line 2: a NUL byte"},
  };
  for (const auto& c : cases) {
    try {
      gdiprint::ParseScript(c.script);
      // Reached only when the parser accepts the faulty script.
      ADD_FAILURE() << c.script;
    } catch (const gdiprint::ScriptError& error) {
      // rfind from position 0 can match only at the very start, so this is a prefix test and the
      // message may go on after the expected part.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
  const auto script = gdiprint::ParseScript("queue \"A Queue\"  # the queue\n\npolygon both 1 2 3 4\n");
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].args, std::vector<std::string>{"A Queue"});
  EXPECT_EQ(script[1].line, 3);
  EXPECT_EQ(script[1].args.size(), 5u);
}

class ScriptRunTest : public RecorderQueueTest {
 protected:
  void Run(const std::string& text) {
    gdiprint::RunOptions options;
    options.queue = kQueue;
    // The same folder WritePng writes to, which lets a script say "dot.png" without a path.
    options.folder = platform_testing::CurrentRoot();
    gdiprint::RunScript(gdiprint::ParseScript(text), options);
  }

  // A 2 x 1 PNG: a red and a green pixel.
  void WritePng(const std::string& name) {
    // Zeroed first, since libpng wants the unused fields of the structure clear and the version
    // set before the call.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_RGB;
    const unsigned char pixels[6] = {255, 0, 0, 0, 255, 0};
    // A row stride of 0 lets libpng work it out from the width and format. ASSERT_TRUE leaves only
    // this helper on failure; the calling test goes on.
    ASSERT_TRUE(png_image_write_to_file(&png, (platform_testing::CurrentRoot() / name).c_str(), 0, pixels, 0, nullptr));
  }
};

TEST_F(ScriptRunTest, AScriptDrivesDocumentsPagesAndDrawingCalls) {
  WritePng("dot.png");
  Configure("page=400x300");
  // The expected numbers follow from the script. Extents of 2 to 1 halve the rectangle
  // 100,100..140,120 to 50,50..70,60. The image at 5,5 of size 4 x 2 ends at 9,7. The advances 10
  // and 12 put the second glyph at 60 and the background's right edge at 72. On the second page
  // the patblt at 50..60 lies wholly outside the clip 0..10, so no drawing call is expected.
  Run("document \"Script\"\n"
      "page\n"
      "brush solid 00FF00\n"
      "fillrect 10 10 20 20\n"
      "pen null 0 000000\n"
      "mapmode anisotropic 2 2 1 1\n"
      "rect 100 100 140 120\n"
      "mapmode text\n"
      "image 5 5 4 2 dot.png\n"
      "font Arial -20 underline\n"
      "textcolor FF0000\n"
      "bkcolor FFFF00\n"
      "text 50 40 \"Hi\" 10 12\n"
      "endpage\n"
      "reset orientation=2\n"
      "page\n"
      "clip 0 0 10 10\n"
      "patblt 50 50 10 10 55\n"
      "abort\n");
  const std::string trace = Take();
  const std::string pages = trace.substr(trace.find("DrvStartDoc"));
  // The three lines are searched together because the reset in mid-script also disables a surface
  // and a PDEV; only the final teardown goes on to disable the driver.
  EXPECT_EQ(pages.substr(0, pages.find("DrvDisableSurface\nDrvDisablePDEV\nDrvDisableDriver")),
            "DrvStartDoc \"Script\" job=1\n"
            "DrvStartPage\n"
            "DrvBitBlt surf=400x300 clip=trivial rect=(10,10,20,20) rop4=0xF0F0 src=none brush\n"
            "DrvFillPath surf=400x300 clip=trivial path=[BEC4] bounds=(50,50,70,60) mix=0x0D0D alternate\n"
            "DrvStretchBlt surf=400x300 clip=trivial rect=(5,5,9,7) src=(0,0,2,1) mode=1\n"
            // Liberation Sans at 20 pixels: baseline 18 below the cell's top; 'H' 43, 'i' 76; its
            // underline (post: position -67, thickness 150 of 2048) one pixel below the baseline.
            "DrvGetGlyphMode truetype+raster -> bits\n"
            // Red text; the background colour shows only with an opaque rectangle.
            "DrvTextOut surf=400x300 clip=trivial font=truetype+raster glyphs=2 bk=(50,40,72,62) opaque=null "
            "fore=FF0000 extra=null mix=0x0D0D\n"
            "STROBJ_bEnum 2 (50,58)..(60,58) hg=43..76 bits\n"
            "DrvBitBlt surf=400x300 clip=trivial rect=(50,59,72,60) rop4=0xF0F0 src=none brush\n"
            "DrvSendPage\n"
            "DrvEnablePDEV address=\"Recorder, <port>\" device=\"Recorder\" patterns=6 printer=yes dm=\"Recorder\" "
            "orientation=2\n"
            "DrvResetPDEV\n"
            "DrvCompletePDEV\n"
            "DrvEnableSurface 300x400 hooks=0x05FB\n"
            "DrvDisableSurface\n"
            "DrvDisablePDEV\n"
            "DrvStartDoc \"Script\" job=1\n"
            "DrvEndDoc fl=1 aborted\n");
  EXPECT_EQ(Jobs(), 0u);
}

TEST_F(ScriptRunTest, FaultsOfTheRunNameTheirLineAndLeaveNoJob) {
  Configure("page=400x300");
  // A correct PNG signature with no valid chunk after it, so the fault comes from decoding and not
  // from a missing file.
  const std::string damaged = "\x89PNG\r\n\x1a\n not really";
  std::ofstream(platform_testing::CurrentRoot() / "damaged.png", std::ios::binary) << damaged;
  std::ofstream(platform_testing::CurrentRoot() / "text.pdf") << "%PDF-1.4\nnothing else";
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"document D\npage\nbrush solid 12345\n", "line 3: a colour is written RRGGBB"},
      {"document D\nrect 0 0 1 1\n", "line 2: drawing outside a page"},
      {"document D\npage\nimage 0 0 1 1 missing.png\n", "line 3: "},
      {"document D\npage\nimage 0 0 1 1 damaged.png\n", "line 3: "},
      {"document D\npage\nimage 0 0 1 1 damaged.png grey\n", "line 3: an image is drawn as it is or \"mono\""},
      {"document D\npage\nbrush pattern missing.png\n", "line 3: "},
      {"document D\npage\npdf text.pdf 1 0 0 10 10\n", "line 3: "},
      {"devmode colour=1\n", "line 1: unknown DEVMODE field \"colour\""},
      {"document D\nqueue Other\n", "line 2: the queue is chosen before the first document"},
      {"document D\npage\nrop2 17\n", "line 3: \"17\" is not a number from 1 to 16"},
      {"document D\npage\npatblt 0 0 1 1 1FF\n", "line 3: \"1FF\" is not a hexadecimal number up to 255"},
      {"document D\npage\nfont Arial -20 wide\n", "line 3: \"wide\" is not one of the choices"},
      {"document D\npage\ntext 0 0 Hi 5\n", "line 3: text takes one advance a character or none"},
  };
  for (const auto& c : cases) {
    try {
      Run(c.script);
      ADD_FAILURE() << c.script;
    } catch (const gdiprint::ScriptError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.script << ": " << error.what();
    }
    // Checked after each case, so a job left behind is reported with the script that left it.
    EXPECT_EQ(Jobs(), 0u) << c.script;
  }
}

}  // namespace
