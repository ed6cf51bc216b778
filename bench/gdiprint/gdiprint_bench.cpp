// A 10-page PDF printed through a printer DC to the recorder driver, unbanded and in 100-row bands,
// beside poppler rendering the same pages to bitmaps (the anchor): the host's part is the
// difference. Letter pages at 100 dpi (850 x 1100 pixels). Pages per second in "items_per_second".
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>

#include "gdiprint/run.h"
#include "gdiprint_testing/pdf_writer.h"
#include "platform/module.h"
#include "platform_testing/temporary_root.h"
#include "platformgdi_testing/recorder_setup.h"

namespace {

constexpr int kPages = 10;
constexpr double kDpi = 100;

// Pages of filled rectangles and curves in many colours.
std::string Content(int page) {
  std::string content;
  for (int i = 0; i < 120; ++i) {
    const int x = (i * 37 + page * 11) % 560, y = (i * 53 + page * 7) % 740;
    content += std::to_string((i % 7) / 7.0) + " " + std::to_string((i % 5) / 5.0) + " " +
               std::to_string((i % 3) / 3.0) + " rg " + std::to_string(x) + " " + std::to_string(y) + " 50 30 re f\n";
    content += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 40) + " " +
               std::to_string(y + 80) + " " + std::to_string(x + 80) + " " + std::to_string(y - 40) + " " +
               std::to_string(x + 120) + " " + std::to_string(y + 20) + " c S\n";
  }
  return content;
}

struct Fixture {
  std::filesystem::path pdf;
  platformgdi_testing::RecorderControls recorder;
  Fixture() {
    const auto& root = platform_testing::TemporaryRoot();
    std::vector<std::string> pages;
    for (int i = 0; i < kPages; ++i) pages.push_back(Content(i));
    pdf = root / "ten.pdf";
    std::ofstream(pdf, std::ios::binary) << gdiprint_testing::PdfOfPages(612, 792, pages);
    recorder = platformgdi_testing::LoadRecorder(platform::ModulePath(nullptr).parent_path());
    platformgdi_testing::AddRecorderQueue(root);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_PopplerRender(benchmark::State& state) {
  const gdiprint::PdfFile pdf(Shared().pdf);
  for (auto _ : state)
    for (int page = 0; page < kPages; ++page) benchmark::DoNotOptimize(pdf.Render(page, kDpi));
  state.SetItemsProcessed(state.iterations() * kPages);
}

void PrintThroughHost(benchmark::State& state, const char* settings) {
  Fixture& fixture = Shared();
  fixture.recorder.configure(settings);
  for (auto _ : state) {
    platform::gdi::PrinterDc dc(platformgdi_testing::kQueue, nullptr);
    gdiprint::PrintPdf(dc, fixture.pdf);
    fixture.recorder.clear();
  }
  state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_HostUnbanded(benchmark::State& state) { PrintThroughHost(state, "page=850x1100;dpi=100"); }
void BM_HostBanded(benchmark::State& state) { PrintThroughHost(state, "page=850x1100;dpi=100;band=100"); }

}  // namespace

BENCHMARK(BM_PopplerRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostUnbanded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostBanded)->Unit(benchmark::kMillisecond);
