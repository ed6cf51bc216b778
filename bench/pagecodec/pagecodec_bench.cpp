// PDF_Encode of one A4 page, side by side with libharu alone writing the same page (the anchor):
// a 600 dpi black-and-white page from its T.6 TIFF beside libharu coding the decoded bitmap, and
// a 300 dpi colour page beside libharu embedding the same JPEG bytes. Each case also reports the
// peak memory of one page (the rise of the process's high-water mark over its resident size).
// A 10-page T.6 document is also encoded beside the pages decoded and coded anew, and beside
// tiff2pdf (libtiff's tools) writing the same T.6 pages as one PDF: wall time for both, as
// tiff2pdf runs as a process of its own.
#include <benchmark/benchmark.h>
#include <hpdf.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <tiffio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "pagecodec_testing/page_fixtures.h"
#include "page_reader.h"
#include "peak_memory.h"
#include "pagecodec/pagecodec.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

namespace {

using namespace pagecodec_testing;

constexpr std::uint32_t kFileId = 0x2A;

struct Pages {
  std::filesystem::path folder = platform_testing::TemporaryRoot() / "pages";
  Bitmap mono = TextLikeBitmap(4960, 7016, 1);
  std::string jpeg = MakeJpeg(2480, 3508, 300, 2);
  Pages() {
    std::filesystem::create_directories(folder);
    mono.xDpi = mono.yDpi = 600;
    WriteTiff(folder / PageName(kFileId, 1, "tif"), mono, COMPRESSION_CCITTFAX4);
    WriteFile(folder / PageName(kFileId, 1, "jpg"), jpeg);
  }
};

const Pages& TestPages() {
  static const Pages pages;
  return pages;
}

// libharu's document written to `path`, freed, and the file flushed to disk as the encoder's
// output is, so both sides pay the same write.
void SaveAndFlush(HPDF_Doc doc, const std::string& path) {
  HPDF_SaveToFile(doc, path.c_str());
  HPDF_Free(doc);
  bench_common::FlushFile(path);
}

// The peak of one run, then the timed runs, each of `pages` pages. Large blocks are always mapped
// on their own (fixed in main), so the peak's rise is what the run takes, not what earlier runs
// left to reuse.
template <class Run>
void Measure(benchmark::State& state, Run&& run, int pages) {
  state.counters["peak_MiB"] = bench_common::PeakRiseMiB(run);
  for (auto _ : state) run();
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
}

void EncodeOnePage(benchmark::State& state, int mono) {
  const std::u16string out = platform::Utf8ToWide((TestPages().folder.parent_path() / "out.pdf").string());
  const std::u16string in = platform::Utf8ToWide(TestPages().folder.string());
  auto page = [&] {
    if (PDF_Encode(out.c_str(), nullptr, kFileId, 1, 1, mono, in.c_str()) != 1) state.SkipWithError("PDF_Encode");
  };
  Measure(state, page, 1);
}

// libharu alone: the page's image into a document written to a file and flushed.
void HaruOnePage(benchmark::State& state, int mono) {
  const Pages& pages = TestPages();
  const std::string out = (pages.folder.parent_path() / "anchor.pdf").string();
  auto page = [&] {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    HPDF_Image image =
        mono != 0 ? HPDF_Image_LoadRaw1BitImageFromMem(doc, pages.mono.rows.data(), pages.mono.width, pages.mono.height,
                                                       (pages.mono.width + 7) / 8, HPDF_TRUE, HPDF_TRUE)
                  : HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(pages.jpeg.data()),
                                              static_cast<HPDF_UINT>(pages.jpeg.size()));
    HPDF_Page p = HPDF_AddPage(doc);
    HPDF_Page_DrawImage(p, image, 0, 0, HPDF_Page_GetWidth(p), HPDF_Page_GetHeight(p));
    SaveAndFlush(doc, out);
  };
  Measure(state, page, 1);
}

// A 10-page A4 600 dpi T.6 document, both sides reading the same page files: PDF_Encode, which
// puts each page's T.6 strip in as it is, beside the path that decodes each page and has libharu
// code it anew (what PDF_Encode did with every page before).
constexpr int kDocumentPages = 10;

struct Document {
  std::filesystem::path folder = platform_testing::TemporaryRoot() / "document";
  // The same pages as one multi-page TIFF, the input tiff2pdf takes (tiffcp keeps their coding).
  std::filesystem::path multiPage = folder.parent_path() / "document.tif";
  Document() {
    std::filesystem::create_directories(folder);
    std::vector<std::string> tiffcp{"tiffcp"};
    for (int number = 1; number <= kDocumentPages; ++number) {
      Bitmap page = TextLikeBitmap(4960, 7016, 10 + static_cast<unsigned>(number));
      page.xDpi = page.yDpi = 600;
      WriteTiff(folder / PageName(kFileId, number, "tif"), page, COMPRESSION_CCITTFAX4);
      tiffcp.push_back((folder / PageName(kFileId, number, "tif")).string());
    }
    tiffcp.push_back(multiPage.string());
    if (!bench_common::RunProgram(tiffcp)) multiPage.clear();
  }
};

const Document& TestDocument() {
  static const Document document;
  return document;
}

void EncodeDocument(benchmark::State& state) {
  const Document& document = TestDocument();
  const std::u16string out = platform::Utf8ToWide((document.folder.parent_path() / "document.pdf").string());
  const std::u16string in = platform::Utf8ToWide(document.folder.string());
  auto run = [&] {
    if (PDF_Encode(out.c_str(), nullptr, kFileId, 1, kDocumentPages, 1, in.c_str()) != kDocumentPages)
      state.SkipWithError("PDF_Encode");
  };
  Measure(state, run, kDocumentPages);
}

// Each page file read and decoded by the encoder's own reader, then coded anew by libharu.
void DecodeRecodeDocument(benchmark::State& state) {
  const Document& document = TestDocument();
  const std::string out = (document.folder.parent_path() / "recoded.pdf").string();
  auto run = [&] {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    for (int number = 1; number <= kDocumentPages; ++number) {
      const pagecodec::MonoPage page =
          pagecodec::ReadMonoPage(ReadFile(document.folder / PageName(kFileId, number, "tif")));
      HPDF_Image image =
          HPDF_Image_LoadRaw1BitImageFromMem(doc, page.rows.data(), page.width, page.height,
                                             static_cast<HPDF_UINT>(page.RowBytes()), HPDF_TRUE, HPDF_TRUE);
      HPDF_Page p = HPDF_AddPage(doc);
      HPDF_Page_SetWidth(p, static_cast<HPDF_REAL>(page.width * 72.0 / 600));
      HPDF_Page_SetHeight(p, static_cast<HPDF_REAL>(page.height * 72.0 / 600));
      HPDF_Page_DrawImage(p, image, 0, 0, HPDF_Page_GetWidth(p), HPDF_Page_GetHeight(p));
    }
    SaveAndFlush(doc, out);
  };
  Measure(state, run, kDocumentPages);
}

// tiff2pdf of the same pages, its output flushed to disk as the encoder's is. Its own CPU time
// per run is "child_cpu_ms" (the benchmark's CPU column counts only this process).
void Tiff2PdfDocument(benchmark::State& state) {
  const Document& document = TestDocument();
  if (document.multiPage.empty()) return state.SkipWithError("tiffcp (libtiff-tools) is not installed");
  const std::string out = (document.folder.parent_path() / "tiff2pdf.pdf").string();
  auto run = [&] {
    if (!bench_common::RunProgram({"tiff2pdf", "-o", out, document.multiPage.string()}))
      return state.SkipWithError("tiff2pdf");
    bench_common::FlushFile(out);
  };
  const double cpuBefore = bench_common::ChildCpuSeconds();
  for (auto _ : state) run();
  state.counters["child_cpu_ms"] = (bench_common::ChildCpuSeconds() - cpuBefore) * 1000.0 /
                                   static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kDocumentPages, benchmark::Counter::kIsRate);
}

BENCHMARK(EncodeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tiff2PdfDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeRecodeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(EncodeOnePage, mono_a4_600dpi_t6, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HaruOnePage, mono_a4_600dpi_bitmap, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeOnePage, colour_a4_300dpi_jpeg, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HaruOnePage, colour_a4_300dpi_jpeg, 0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
