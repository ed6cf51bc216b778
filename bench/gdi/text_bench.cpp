// A page of 10-point text at 600 dpi (50 lines of 80 characters, 4,000 glyphs) realized and drawn
// by the engine onto an A4 one-bit page, beside FreeType rendering the same glyphs alone. The first
// page realizes the font afresh; the second draws with the glyph cache of a page already drawn.
// The same page through a printer DC to the recorder driver in bands of 256 rows, its text drawn
// by the engine, shows what recording and playing a page per band adds.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform_testing/temporary_root.h"
#include "platformgdi/fonts.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi_testing/kit.h"
#include "platformgdi_testing/recorder_setup.h"

using namespace platformgdi_testing;

namespace {

constexpr LONG kWidth = 4960, kHeight = 7016, kLines = 50, kColumns = 80;
constexpr double kEmPixels = 10.0 * 600 / 72;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::vector<std::u16string> PageText() {
  const std::u16string words =
      u"The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN JUGS 0123456789. ";
  std::vector<std::u16string> lines;
  std::size_t at = 0;
  for (LONG l = 0; l < kLines; ++l) {
    std::u16string line;
    for (LONG c = 0; c < kColumns; ++c) line += words[at++ % words.size()];
    lines.push_back(line);
  }
  return lines;
}

FONTOBJ* Realize() {
  platform_testing::TemporaryRoot();
  LOGFONTW lf{};
  lf.lfHeight = -LONG(kEmPixels);
  lf.lfWeight = 400;
  std::memcpy(lf.lfFaceName, u"Arial", 10);
  return platform::gdi::RealizeFont(lf, {600, 600, nullptr});
}

bool DrawPage(FONTOBJ* font, SURFOBJ* page, BRUSHOBJ* black, const std::vector<std::u16string>& lines) {
  bool ok = true;
  for (LONG l = 0; l < kLines; ++l) {
    STROBJ* s =
        platform::gdi::CreateString(font, {300, 300 + 130 * l}, lines[l].data(), ULONG(lines[l].size()), nullptr);
    ok = ok && s && EngTextOut(page, s, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, R2_COPYPEN);
    platform::gdi::DeleteString(s);
  }
  return ok;
}

void BM_FreeTypeAlone(benchmark::State& state) {
  const auto lines = PageText();
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Init_FreeType(&library);
  FT_New_Face(library, kFontFile, 0, &face);
  FT_Set_Char_Size(face, 0, FT_F26Dot6(kEmPixels * 64), 72, 72);
  for (auto _ : state)
    for (const auto& line : lines)
      for (char16_t c : line) {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_TARGET_MONO);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
      }
  state.SetItemsProcessed(state.iterations() * kLines * kColumns);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void BM_EngineFirstPage(benchmark::State& state) {
  const auto lines = PageText();
  TestBitmap page(kWidth, kHeight, BMF_1BPP);
  BrushPtr black = SolidBrush(0, page.so());
  for (auto _ : state) {
    FONTOBJ* font = Realize();
    if (!DrawPage(font, page.so(), black.get(), lines)) state.SkipWithError("drawing failed");
    platform::gdi::ReleaseFont(font);
  }
  state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}

void BM_EngineSecondPage(benchmark::State& state) {
  const auto lines = PageText();
  TestBitmap page(kWidth, kHeight, BMF_1BPP);
  BrushPtr black = SolidBrush(0, page.so());
  FONTOBJ* font = Realize();
  DrawPage(font, page.so(), black.get(), lines);
  for (auto _ : state)
    if (!DrawPage(font, page.so(), black.get(), lines)) state.SkipWithError("drawing failed");
  state.SetItemsProcessed(state.iterations() * kLines * kColumns);
  platform::gdi::ReleaseFont(font);
}

void BM_PrinterDcPage(benchmark::State& state) {
  const auto lines = PageText();
  // The queue is added once; the benchmark runs this function more than once.
  static RecorderControls recorder = [] {
    RecorderControls controls = LoadRecorder(platform::ModulePath(nullptr).parent_path());
    AddRecorderQueue(platform_testing::TemporaryRoot());
    return controls;
  }();
  recorder.configure("page=4960x7016;dpi=600;band=256;hooks=0x0001");
  platform::gdi::PrinterDc dc(kQueue, nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -LONG(kEmPixels);
  lf.lfWeight = 400;
  std::memcpy(lf.lfFaceName, u"Arial", 10);
  dc.SelectFont(lf);
  dc.StartDoc(u"Text");
  for (auto _ : state) {
    dc.StartPage();
    for (LONG l = 0; l < kLines; ++l)
      dc.TextOut(300, 300 + 130 * l, 0, nullptr, lines[l].data(), UINT(lines[l].size()), nullptr);
    dc.EndPage();
    recorder.clear();
  }
  dc.EndDoc();
  state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}

}  // namespace

BENCHMARK(BM_FreeTypeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSecondPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrinterDcPage)->Unit(benchmark::kMillisecond);
