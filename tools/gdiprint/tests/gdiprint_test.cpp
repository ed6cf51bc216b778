#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gdiprint/images.h"
#include "gdiprint_testing/pdf_writer.h"
#include "platform/atomic_file.h"
#include "platformgdi_testing/kit.h"
#include "platformgdi_testing/recorder_queue.h"

using namespace platformgdi_testing;

namespace {

class GdiprintTest : public RecorderQueueTest {
 protected:
  struct Result {
    int status = -1;
    std::string output;
  };

  // Runs gdiprint with the recorder set up by `settings` in the child's environment; its status
  // and what it wrote to standard output and error.
  Result Run(const std::vector<std::string>& arguments, const std::string& settings = "") {
    const auto folder = platform_testing::CurrentRoot();
    const std::string recorder = settings + ";log=" + (folder / "recorder.log").string() + ";pages=" + folder.string();
    const std::string program = (platform_testing::BinaryFolder() / "gdiprint").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    ::setenv("GDIRECORDER", recorder.c_str(), 1);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::unsetenv("GDIRECORDER");
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    Result result;
    EXPECT_EQ(spawned, 0);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, std::size_t(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  std::string Trace() {
    std::string log;
    platform::ReadWholeFile(platform_testing::CurrentRoot() / "recorder.log", log);
    return log;
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = platform_testing::CurrentRoot() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

// Whether pixel (x, y) of a one-bit band is white.
bool WhiteAt(const platform::gdi::Image& band, LONG x, LONG y) {
  return band.bgr[std::size_t(y) * platform::gdi::ImageStride(band) + std::size_t(x / 8)] & (0x80 >> (x % 8));
}

// The pixels of a one-bit band, as "(x,y) ", that are not black inside `black` and white outside it.
std::string Mismatches(const platform::gdi::Image& band, const RECTL& black) {
  std::string mismatches;
  for (LONG y = 0; y < band.height; ++y)
    for (LONG x = 0; x < band.width; ++x) {
      const bool inside = x >= black.left && x < black.right && y >= black.top && y < black.bottom;
      if (WhiteAt(band, x, y) == inside) mismatches += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    }
  return mismatches;
}

TEST_F(GdiprintTest, HelpExplainsScriptsAndPdfFiles) {
  const Result result = Run({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("page script"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("PDF file"), std::string::npos);
  EXPECT_NE(result.output.find("  text X Y STRING"), std::string::npos);
  EXPECT_EQ(Run({}).status, 2);
}

TEST_F(GdiprintTest, APdfPageIsRenderedAndCopiedOneToOneOntoThePage) {
  // 100 x 50 points at 72 dpi: 100 x 50 pixels; a blue rectangle 30 x 20 at (10, 10) from the
  // bottom left, so rows 20 to 39 from the top.
  const std::string pdf = Write("one.pdf", gdiprint_testing::OnePagePdf(100, 50, "10 10 30 20", "0 0 1"));
  const Result result = Run({"--queue", "Recorder", pdf}, "page=200x100;dpi=72");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string trace = Trace();
  const std::string pages = trace.substr(trace.find("DrvStartDoc"));
  EXPECT_EQ(pages.substr(0, pages.find("DrvDisableSurface")),
            "DrvStartDoc \"one.pdf\" job=1\n"
            "DrvStartPage\n"
            "DrvCopyBits surf=200x100 clip=trivial rect=(0,0,100,50) src=(0,0)\n"
            "DrvSendPage\n"
            "DrvEndDoc fl=0\n");
  const PnmImage page = ReadPnm((platform_testing::CurrentRoot() / "page-1.ppm").string());
  ASSERT_EQ(page.width, 200);
  EXPECT_EQ(page.At(25, 30), 0x0000FFu);   // inside the rectangle
  EXPECT_EQ(page.At(5, 30), 0xFFFFFFu);    // left of it
  EXPECT_EQ(page.At(25, 10), 0xFFFFFFu);   // above it
  EXPECT_EQ(page.At(150, 30), 0xFFFFFFu);  // beside the PDF page
}

// A page turned by its /Rotate is rendered and printed as shown, whole: 100 x 50 points with a
// black rectangle 30 x 20 at (10, 10) from the bottom left, rows 20 to 39 and columns 10 to 39 of
// the unturned page; each quarter turn clockwise moves it with the page.
TEST_F(GdiprintTest, ARotatedPageIsPrintedWhole) {
  struct Case {
    int rotate;
    LONG width, height;
    RECTL black;
  };
  const Case cases[] = {{0, 100, 50, {10, 20, 40, 40}},
                        {90, 50, 100, {10, 10, 30, 40}},
                        {180, 100, 50, {60, 10, 90, 30}},
                        {270, 50, 100, {20, 60, 40, 90}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotate);
    const std::string file =
        Write("turned.pdf", gdiprint_testing::PdfOfPages(100, 50, {"0 0 0 rg 10 10 30 20 re f\n"}, "<< >>", c.rotate));
    {
      const gdiprint::PdfFile pdf(file);
      const gdiprint::PageSize size = pdf.Size(0, 72);
      EXPECT_EQ(size.width, c.width);
      EXPECT_EQ(size.height, c.height);
      const auto page = pdf.Render(0, 72);
      ASSERT_EQ(page->width, c.width);
      ASSERT_EQ(page->height, c.height);
      EXPECT_EQ(Mismatches(*page, c.black), "");
    }
    std::filesystem::remove(platform_testing::CurrentRoot() / "recorder.log");
    const Result result = Run({"--queue", "Recorder", file}, "page=200x100;dpi=72");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string rect = "rect=(0,0," + std::to_string(c.width) + "," + std::to_string(c.height) + ")";
    EXPECT_NE(Trace().find(rect), std::string::npos) << Trace();
  }
}

TEST_F(GdiprintTest, BadFilesAreNamedWithTheirFaultAndNothingIsPrinted) {
  const std::string pdf = gdiprint_testing::OnePagePdf(100, 50, "10 10 30 20", "0 0 1");
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"cut.pdf", pdf.substr(0, 40), "not a PDF file that can be read"},
      {"bad.txt", "document Doc\npage\nrect 1 2 three 4\n", "line 3: \"three\" is not a number"},
      {"unknown.txt", "# fine\nfrobnicate\n", "line 2: unknown command \"frobnicate\""},
  };
  for (const Case& c : cases) {
    const Result result = Run({"--queue", "Recorder", Write(c.name, c.bytes)});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << ": " << result.output;
  }
  EXPECT_EQ(Jobs(), 0u);
  // What poppler said of the file it could not read is shown with it.
  EXPECT_NE(Run({"--queue", "Recorder", Write("cut.pdf", pdf.substr(0, 40))}).output.find("poppler: "),
            std::string::npos);
}

TEST_F(GdiprintTest, WhatPrintsNothingIsAnErrorWithItsReason) {
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty.txt", "", "the file is empty"},
      {"blank.txt", "\n  \n", "the file is empty"},
      {"comments.txt", "# nothing\nqueue Recorder\n", "line 2: the script prints no document"},
      {"open.txt", "document Doc\npage\nfillrect 0 0 9 9\nendpage\n",
       "line 4: the script ends inside document \"Doc\" (no enddoc)"},
      {"nopages.txt", "document Doc\nenddoc\n", "line 2: document \"Doc\" has no pages"},
  };
  for (const auto& c : cases) {
    const Result result = Run({"--queue", "Recorder", Write(c.name, c.bytes)});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << ": " << result.output;
  }
  EXPECT_EQ(Jobs(), 0u);
  // A document ended with abort is what the script asked for.
  EXPECT_EQ(Run({"--queue", "Recorder", Write("aborted.txt", "document Doc\npage\nabort\n")}).status, 0);
}

TEST_F(GdiprintTest, APdfFileIsKnownByItsHeaderAfterBlankLinesAndADamagedOneIsReadWithPopplersWords) {
  const std::string pdf = gdiprint_testing::OnePagePdf(100, 50, "10 10 30 20", "0 0 1");
  Result result = Run({"--queue", "Recorder", Write("blank.pdf", "\r\n\n" + pdf)}, "page=200x100;dpi=72");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadPnm((platform_testing::CurrentRoot() / "page-1.ppm").string()).At(25, 30), 0x0000FFu);
  std::filesystem::remove(platform_testing::CurrentRoot() / "page-1.ppm");
  // A cross-reference table whose offsets are all 3 bytes off: poppler rebuilds it and says so.
  std::string damaged = pdf;
  for (std::size_t at = damaged.find(" 00000 n \n"); at != std::string::npos;
       at = damaged.find(" 00000 n \n", at + 1)) {
    char entry[11];
    std::snprintf(entry, sizeof entry, "%010lu", std::stoul(damaged.substr(at - 10, 10)) + 3);
    damaged.replace(at - 10, 10, entry);
  }
  result = Run({"--queue", "Recorder", Write("damaged.pdf", damaged)}, "page=200x100;dpi=72");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("damaged.pdf: poppler: "), std::string::npos) << result.output;
  EXPECT_EQ(ReadPnm((platform_testing::CurrentRoot() / "page-1.ppm").string()).At(25, 30), 0x0000FFu);
}

// A band is rendered for print: a black rectangle comes out one bit a pixel with sharp edges
// (the page 101 pixels wide: a part byte at the row's end), also in a band from inside the page;
// colour and gray stay 24 bits for the driver to halftone.
TEST_F(GdiprintTest, APdfBandIsOneBitWhenOnlyBlackAndWhiteElseColour) {
  const struct {
    const char* colour;
    LONG top, rows;
    ULONG format;
  } cases[] = {{"0 0 0", 0, 50, BMF_1BPP},
               {"0 0 0", 25, 10, BMF_1BPP},
               {"0 0 1", 0, 50, BMF_24BPP},
               {"0.5 0.5 0.5", 0, 50, BMF_24BPP}};
  for (const auto& c : cases) {
    // 30 x 20 points at (10, 10) from the bottom left: columns 10 to 39, rows 20 to 39 from the top.
    const gdiprint::PdfFile pdf(Write("band.pdf", gdiprint_testing::OnePagePdf(101, 50, "10 10 30 20", c.colour)));
    const auto band = pdf.RenderBand(0, 72, c.top, c.rows);
    ASSERT_EQ(band->format, c.format) << c.colour;
    ASSERT_EQ(band->width, 101);
    ASSERT_EQ(band->height, c.rows);
    const std::size_t stride = platform::gdi::ImageStride(*band);
    if (c.format == BMF_24BPP) {
      const BYTE* inside = &band->bgr[30 * stride + 25 * 3];
      // Blue as blue; gray as gray, neither black nor white.
      const bool blue = std::string(c.colour) == "0 0 1";
      EXPECT_EQ(inside[0], blue ? 0xFF : inside[2]) << c.colour;
      EXPECT_EQ(inside[2], blue ? 0 : inside[1]) << c.colour;
      EXPECT_TRUE(blue || (inside[1] > 0 && inside[1] < 0xFF)) << c.colour;
      EXPECT_EQ(band->bgr[30 * stride + 5 * 3], 0xFF);
      continue;
    }
    EXPECT_EQ(Mismatches(*band, {10, 20 - c.top, 40, 40 - c.top}), "") << c.colour << " from row " << c.top;
  }
}

// After a band in colour the next is rendered in colour first: a band of black and white there
// is still one bit, with the same bits as when rendered in gray.
TEST_F(GdiprintTest, AfterAColourBandABlackAndWhiteBandIsStillOneBit) {
  // Blue at rows 10 to 19 from the top, black at rows 35 to 44, both over columns 10 to 39.
  const gdiprint::PdfFile pdf(Write(
      "two.pdf", gdiprint_testing::PdfOfPages(101, 50, {"0 0 1 rg 10 30 30 10 re f 0 0 0 rg 10 5 30 10 re f\n"})));
  EXPECT_EQ(pdf.RenderBand(0, 72, 0, 25)->format, ULONG(BMF_24BPP));
  for (const char* after : {"a colour band", "a black-and-white band"}) {
    const auto band = pdf.RenderBand(0, 72, 25, 25);
    ASSERT_EQ(band->format, ULONG(BMF_1BPP)) << after;
    EXPECT_EQ(Mismatches(*band, {10, 10, 40, 20}), "") << after;
  }
}

// Bands of pages of text, lines, gray, colour and transparency have the pixels of pdftoppm's rendering of the
// same rows without antialiasing: one bit where that is only black and white, else its colours.
TEST_F(GdiprintTest, APdfBandHasThePixelsOfPdftoppmsRendering) {
  const std::string text =
      "BT /F1 11 Tf 14 TL 12 80 Td (Printed for print: the quick brown fox) ' (jumps over "
      "the lazy dog, 0123456789.) ' ET\n";
  const std::string file =
      Write("mixed.pdf",
            gdiprint_testing::PdfOfPages(
                200, 100,
                {text + "2 w 10 10 m 190 40 l S 0 0 0 rg 150 50 30 20 re f\n"
                        "q 1 0 0 -1 0 100 cm BT /F1 9 Tf 120 8 Td (mirrored) Tj ET Q q 0 1 -1 0 196 5 cm BT /F1 9 Tf "
                        "(turned round) Tj ET Q\n",
                 "0.6 g 20 20 160 30 re f 0 g\n" + text, "0.9 0.2 0.1 rg 20 20 80 30 re f 0 g\n" + text,
                 "q /Half gs 0 0 1 rg 20 20 80 30 re f Q 0 g\n" + text,
                 // Many glyphs, some larger than a small glyph cache holds, across both band edges.
                 "BT /F1 5 Tf 4 92 Td (abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ) Tj ET BT /F1 30 Tf 4 "
                 "60 Td (QgjWy@%&) Tj ET BT /F1 17 Tf 4 28 Td (0123456789 {}[]!?) Tj ET BT /F1 72 Tf 120 8 Td (Mg) Tj "
                 "ET BT /F1 9 Tf 4 4 Td (abcdefghijklmnopqrstuvwxyz) Tj ET\n",
                 // Text that Splash draws itself, each where the rest of its band is black and white
                 // (a band of other colours is rendered again in colour): under a clip path, across the
                 // page's left edge (beside text clipped by a rectangle, drawn directly); under a transfer
                 // function and lightened onto white; half transparent after opaque glyphs of its font.
                 "q 20 72 m 75 99 l 130 72 l h W n BT /F1 20 Tf 25 76 Td (clipped path) Tj ET Q q 140 66 40 28 re W "
                 "n BT /F1 30 Tf 130 70 Td (Rect) Tj ET Q BT /F1 24 Tf -21 76 Td (xW) Tj ET q /Inv gs BT /F1 14 Tf 4 "
                 "50 Td (inverted) Tj ET Q 1 g 100 40 90 25 re f 0 g q /Light gs BT /F1 14 Tf 104 50 Td (lightened) Tj "
                 "ET Q q BT /F1 14 Tf 4 20 Td (opaque,) Tj /Half gs ( half) Tj ET Q\n",
                 // Text in red, in gray, and multiplied onto colour.
                 "1 0 0 rg BT /F1 14 Tf 4 80 Td (red text) Tj ET 0.2 0.8 0.3 rg 10 40 120 22 re f 0 g q /Mul gs BT /F1 "
                 "16 Tf 14 45 Td (multiplied) Tj ET Q 0.5 g BT /F1 12 Tf 4 10 Td (gray) Tj ET\n"},
                "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /ExtGState << /Half << /ca "
                "0.5 >> /Mul << /BM /Multiply >> /Light << /BM /Lighten >> /Inv << /TR << /FunctionType 2 /Domain "
                "[0 1] /C0 [1] /C1 [0] /N 1 >> >> >> >>"));
  // With glyphs kept as drawn, and with a glyph cache too small for a page's glyphs (some of
  // which are larger than it).
  const gdiprint::PdfFile pdf(file), smallCache(file, 1024);
  const std::string out = (platform_testing::CurrentRoot() / "band").string();
  std::vector<ULONG> formats;
  for (int page = 0; page < 7; ++page)
    // The first band ends across the first line of text, 8 rows above its baseline.
    for (const auto& [top, rows] : {std::pair<LONG, LONG>{0, 63}, {63, 77}, {140, 69}}) {
      const auto band = pdf.RenderBand(page, 150, top, rows);
      formats.push_back(band->format);
      const auto small = smallCache.RenderBand(page, 150, top, rows);
      EXPECT_EQ(small->format, band->format);
      EXPECT_TRUE(small->bgr == band->bgr) << "page " << page + 1 << " from row " << top;
      const std::string command = "pdftoppm -r 150 -aa no -aaVector no -singlefile -f " + std::to_string(page + 1) +
                                  " -x 0 -y " + std::to_string(top) + " -W " + std::to_string(band->width) + " -H " +
                                  std::to_string(band->height) + " '" + file + "' '" + out + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      const PnmImage expected = ReadPnm(out + ".ppm");
      ASSERT_EQ(expected.width, band->width);
      ASSERT_EQ(expected.height, band->height);
      const std::size_t stride = platform::gdi::ImageStride(*band);
      std::size_t mismatches = 0;
      for (LONG y = 0; y < band->height; ++y)
        for (LONG x = 0; x < band->width; ++x) {
          const BYTE* row = &band->bgr[std::size_t(y) * stride];
          const ULONG pixel = band->format == BMF_1BPP
                                  ? (WhiteAt(*band, x, y) ? 0xFFFFFFu : 0u)
                                  : ULONG(row[x * 3 + 2]) << 16 | ULONG(row[x * 3 + 1]) << 8 | row[x * 3];
          mismatches += pixel != expected.At(x, y);
        }
      EXPECT_EQ(mismatches, 0u) << "page " << page + 1 << " from row " << top;
    }
  // Text and lines alone are one bit; a band crossing the gray, the red or the half transparent
  // blue is in colour.
  EXPECT_EQ(formats, (std::vector<ULONG>{BMF_1BPP,  BMF_1BPP,  BMF_1BPP, BMF_1BPP,  BMF_24BPP, BMF_24BPP, BMF_1BPP,
                                         BMF_24BPP, BMF_24BPP, BMF_1BPP, BMF_24BPP, BMF_24BPP, BMF_1BPP,  BMF_1BPP,
                                         BMF_1BPP,  BMF_1BPP,  BMF_1BPP, BMF_24BPP, BMF_24BPP, BMF_24BPP, BMF_24BPP}));
}

// A page of more pixels than one picture may have (A3 at 600 dpi: 70 million) is rendered a band
// at a time and printed whole, scaled into the recorder's small page.
TEST_F(GdiprintTest, APageLargerThanOnePictureIsPrintedInBands) {
  // The left half black, the right half white.
  const std::string pdf = Write("a3.pdf", gdiprint_testing::OnePagePdf(842, 1191, "0 0 421 1191", "0 0 0"));
  const Result result = Run({"--queue", "Recorder", pdf}, "page=200x100;dpi=600");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string trace = Trace();
  std::size_t bands = 0;
  for (const char* call : {"DrvStretchBlt ", "DrvCopyBits "})
    for (std::size_t at = 0; (at = trace.find(call, at)) != std::string::npos; ++at) ++bands;
  EXPECT_GE(bands, 9u) << trace;  // 7017 x 9925 pixels, at most 8 Mi a band
  const PnmImage page = ReadPnm((platform_testing::CurrentRoot() / "page-1.ppm").string());
  for (const int y : {1, 50, 97}) {
    EXPECT_EQ(page.At(10, y), 0x000000u) << y;
    EXPECT_EQ(page.At(60, y), 0xFFFFFFu) << y;
  }
}

// The spooler could not send the job: the reason comes with "EndDocPrinter failed".
TEST_F(GdiprintTest, AJobThatCannotBeSentSaysWhy) {
  std::filesystem::create_directories(platform_testing::CurrentRoot() / "out.prn");  // the port's file
  const Result result =
      Run({"--queue", "Recorder", Write("one.txt", "document Doc\npage\nfillrect 0 0 9 9\nendpage\nenddoc\n")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("EndDocPrinter failed: the job could not be written to the queue's port (error "),
            std::string::npos)
      << result.output;
}

}  // namespace
