// A 10-page PDF of text printed the whole way a user prints it: gdiprint renders each page, the
// host plays it to the raster driver at 600 dpi, whose T.6 job the spooler sends to a port that
// discards it; beside it in the same run the tool a user would pick instead, Ghostscript writing
// the same pages as a G4 TIFF at 600 dpi (the anchor), and the same pages printed on a queue the
// spooler renders: journal pages into the job, played on the driver by the despool program before
// EndDoc returns ("spool_MiB": the journal job's size, "spool_KiB_page" its size a page). All in
// wall time; Ghostscript's CPU time is "child_cpu_ms". "cpu_ms": the CPU time of printing a
// document, the process's threads and the despool program together (on a busy machine it compares
// where wall time does not). "peak_MiB": the printing side's peak memory for one document, above
// what the process held before. Pages per second in "items_per_second". The argument of the two
// printing cases is the pages per sheet (the driver's N-up layout): the journal queue beside the
// direct one for each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "peak_memory.h"
#include "gdiprint/images.h"
#include "gdiprint/run.h"
#include "gdiprint_testing/pdf_writer.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_ports.h"
#include "platform_testing/temporary_root.h"
#include "platformgdi/printer_dc.h"
#include "raster_testing/printed_page.h"

namespace {

constexpr int kPages = 10;

// 60 lines of 10-point text on an A4 page (595 x 842 points).
std::string TextPage(int page) {
  std::string content = "BT /F1 10 Tf 12 TL 56 790 Td\n";
  for (int line = 0; line < 60; ++line)
    content += "(Page " + std::to_string(page + 1) + ", line " + std::to_string(line + 1) +
               ": the quick brown fox jumps over the lazy dog, 0123456789 times.) '\n";
  return content + "ET\n";
}

// Pauses or resumes a queue, or sets whether the spooler renders its jobs.
void PrinterControl(const std::u16string& queue, DWORD command) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(queue.c_str(), &printer, &administer)) std::abort();
  if (!SetPrinterW(printer, 0, nullptr, command)) std::abort();
  ClosePrinter(printer);
}
void Despooled(const std::u16string& queue) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(queue.c_str(), &printer, &administer) ||
      platform_testing::SetServerRendering(printer) != ERROR_SUCCESS)
    std::abort();
  ClosePrinter(printer);
}

// The size of the one job waiting on `queue`.
double JobMiB(const std::u16string& queue) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(queue.c_str(), &printer, nullptr)) std::abort();
  DWORD needed = 0, count = 0;
  EnumJobsW(printer, 0, 1, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  const bool listed = EnumJobsW(printer, 0, 1, 2, buffer.data(), needed, &needed, &count) && count == 1;
  ClosePrinter(printer);
  return listed ? reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->Size / 1048576.0 : -1;
}

struct Road {
  std::u16string queue = u"Raster Queue";
  std::u16string journalQueue = u"Raster Journal Queue";
  std::unique_ptr<driverrecord::DriverDevmode> devmode;
  std::filesystem::path pdf;

  Road() {
    gdiprint::KeepBandBuffersForReuse();  // as the gdiprint program does
    const auto& root = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
    raster_testing::PrepareNullSpooler();
    devmode = raster_testing::AddNullRasterQueue(queue);
    raster_testing::AddNullRasterQueue(journalQueue);
    Despooled(journalQueue);
    std::vector<std::string> pages;
    for (int page = 0; page < kPages; ++page) pages.push_back(TextPage(page));
    pdf = root / "text.pdf";
    std::ofstream(pdf, std::ios::binary) << gdiprint_testing::PdfOfPages(
        595, 842, pages, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
  }

  // The driver's N-up layout for 1, 2 or 4 pages a sheet.
  void Print(const std::u16string& on, int pagesPerSheet) const {
    driverrecord::DriverDevmode setting = *devmode;
    setting.Private.LayoutSettings.NupLayout = pagesPerSheet == 4 ? 3 : pagesPerSheet == 2 ? 1 : 0;
    platform::gdi::PrinterDc dc(on, &setting.Public);
    gdiprint::PrintPdf(dc, pdf);
  }
};

const Road& Shared() {
  static const Road road;
  return road;
}

void PrintDocuments(benchmark::State& state, const std::u16string& queue) {
  const Road& road = Shared();
  const int pagesPerSheet = int(state.range(0));
  state.counters["peak_MiB"] = bench_common::PeakRiseMiB([&] { road.Print(queue, pagesPerSheet); });
  const double cpuBefore = bench_common::CpuSeconds(RUSAGE_SELF) + bench_common::ChildCpuSeconds();
  for (auto _ : state) road.Print(queue, pagesPerSheet);
  state.counters["cpu_ms"] = (bench_common::CpuSeconds(RUSAGE_SELF) + bench_common::ChildCpuSeconds() - cpuBefore) *
                             1000.0 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_GdiprintRasterQueue(benchmark::State& state) { PrintDocuments(state, Shared().queue); }

// The journal job's size is read with the queue paused, then the job printed as it resumes.
void BM_GdiprintJournalQueue(benchmark::State& state) {
  const Road& road = Shared();
  PrinterControl(road.journalQueue, PRINTER_CONTROL_PAUSE);
  road.Print(road.journalQueue, int(state.range(0)));
  state.counters["spool_MiB"] = JobMiB(road.journalQueue);
  state.counters["spool_KiB_page"] = state.counters["spool_MiB"] * 1024.0 / kPages;
  PrinterControl(road.journalQueue, PRINTER_CONTROL_RESUME);
  PrintDocuments(state, road.journalQueue);
}

// gdiprint's renderer alone: the bands the road renders of the same pages at 600 dpi, with
// nothing printed, so that the road's time beyond rendering shows beside it.
void BM_GdiprintBandsAlone(benchmark::State& state) {
  const gdiprint::PdfFile pdf(Shared().pdf);
  for (auto _ : state)
    for (int page = 0; page < kPages; ++page) {
      const gdiprint::PageSize size = pdf.Size(page, 600);
      const LONG bandRows = gdiprint::BandRows(size);
      for (LONG top = 0; top < size.height; top += bandRows)
        benchmark::DoNotOptimize(pdf.RenderBand(page, 600, top, std::min(bandRows, size.height - top)));
    }
  state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_GdiprintBandsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptTiffG4(benchmark::State& state) {
  const Road& road = Shared();
  const std::string out = (road.pdf.parent_path() / "text.tif").string();
  const double cpuBefore = bench_common::ChildCpuSeconds();
  for (auto _ : state) {
    if (!bench_common::RunProgram({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffg4", "-r600",
                                   "-sOutputFile=" + out, road.pdf.string()}))
      return state.SkipWithError("gs (ghostscript) failed or is not installed");
    bench_common::FlushFile(out);
  }
  state.counters["child_cpu_ms"] = (bench_common::ChildCpuSeconds() - cpuBefore) * 1000.0 /
                                   static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations() * kPages);
}

}  // namespace

BENCHMARK(BM_GdiprintRasterQueue)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GhostscriptTiffG4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdiprintJournalQueue)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
