// Real documents (bench_common::MakePrintDocuments: manuals in embedded fonts, with drawings and a
// photo laid on their pages) printed the whole way a user prints them on the two PCL queues:
// gdiprint renders each page, the host plays it to kodo5e or kodoxl at 600 dpi, and the spooler
// sends the job to a port that discards it. Each round prints the document once, then runs in turn
// the tool a user would pick instead, Ghostscript writing the same pages with its own PCL writer at
// 600 dpi (ljet4 beside kodo5e, pxlmono beside kodoxl: the anchor), and poppler alone
// (pdftoppm -mono -r600, the renderer gdiprint is built on). Five rounds; "road_ms", "gs_ms" and
// "pdftoppm_ms" are the wall time medians, "x_gs" and "x_pdftoppm" the road's median over the
// others'; "road_cpu_ms", "x_gs_cpu" and "x_pdftoppm_cpu" the same in CPU time (the printing
// process's, the other program's), which compares where a busy machine makes wall time wander.
// "peak_MiB": the printing side's peak memory for one document, above what the process held
// before. Pages per second in "items_per_second". Run pinned to one core (taskset).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "peak_memory.h"
#include "print_documents.h"
#include "gdiprint/images.h"
#include "gdiprint/run.h"
#include "pclcommon/settings.h"
#include "platform_testing/spooler_ports.h"
#include "platform_testing/temporary_root.h"
#include "platformgdi/printer_dc.h"
#include "raster_testing/printed_page.h"

namespace {

constexpr int kRounds = 5;

struct Driver {
  const char* name;
  std::u16string queue, driver, module, ini;
  const char* gsDevice;
};
const Driver kDrivers[] = {{"kodo5e", u"kodo5e", u"PCL Driver", u"kodo5e", u"kodo5e.ini", "ljet4"},
                           {"kodoxl", u"kodoxl", u"PCL XL Driver", u"kodoxl", u"kodoxl.ini", "pxlmono"}};

// The PCL queues on "NUL:" and the documents.
struct Roads {
  std::filesystem::path folder;
  std::vector<bench_common::PrintDocument> documents;

  Roads() {
    gdiprint::KeepBandBuffersForReuse();  // as the gdiprint program does
    folder = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
    raster_testing::PrepareNullSpooler();
    for (const Driver& d : kDrivers)
      if (!platform_testing::AddPrinterDriver(d.driver, d.module, d.ini, u"pclui.dll") ||
          platform_testing::AddPrintQueue(d.queue, u"NUL:", d.driver) == nullptr)
        std::abort();
    documents = bench_common::MakePrintDocuments(folder);
  }

  // The document on the driver's queue, on its own paper at 600 dpi.
  static void Print(const Driver& driver, const bench_common::PrintDocument& document) {
    pcl::PclDevmode devmode;
    pcl::DefaultPclDevmode(devmode, document.letter);
    platform::gdi::PrinterDc dc(driver.queue, &devmode.pub);
    gdiprint::PrintPdf(dc, document.file);
  }
};

Roads& Shared() {
  static Roads roads;
  return roads;
}

double Seconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Wall and CPU seconds of one run.
struct Times {
  double wall = 0, cpu = 0;
};

// Runs a program and answers its times; a negative wall time when it failed.
Times TimeProgram(const std::vector<std::string>& args) {
  const double cpu = bench_common::ChildCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool ran = bench_common::RunProgram(args);
  return {ran ? Seconds(start) : -1, bench_common::ChildCpuSeconds() - cpu};
}

double Median(const std::vector<Times>& runs, double Times::*field) {
  std::vector<double> values;
  for (const Times& t : runs) values.push_back(t.*field);
  return Median(values);
}

void BM_PclRoad(benchmark::State& state, const Driver& driver, const std::string& name) {
  const Roads& roads = Shared();
  const auto found = std::find_if(roads.documents.begin(), roads.documents.end(),
                                  [&](const bench_common::PrintDocument& d) { return d.name == name; });
  if (found == roads.documents.end()) return state.SkipWithError("the document's manual is not installed");
  const bench_common::PrintDocument& document = *found;
  const std::string pcl = (roads.folder / "gs.prn").string(), pbm = (roads.folder / "page").string();
  state.counters["peak_MiB"] = bench_common::PeakRiseMiB([&] { Roads::Print(driver, document); });
  std::vector<Times> road, gs, poppler;
  for (auto _ : state) {
    const double cpu = bench_common::CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    Roads::Print(driver, document);
    road.push_back({Seconds(start), bench_common::CpuSeconds(RUSAGE_SELF) - cpu});
    state.SetIterationTime(road.back().wall);
    gs.push_back(TimeProgram({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", std::string("-sDEVICE=") + driver.gsDevice,
                              "-r600", "-sOutputFile=" + pcl, document.file.string()}));
    bench_common::FlushFile(pcl);
    poppler.push_back(TimeProgram({"pdftoppm", "-mono", "-r", "600", document.file.string(), pbm}));
    for (const auto& entry : std::filesystem::directory_iterator(roads.folder))
      if (entry.path().extension() == ".pbm") std::filesystem::remove(entry.path());
    if (gs.back().wall < 0 || poppler.back().wall < 0)
      return state.SkipWithError("gs or pdftoppm failed or is not installed");
  }
  const double ours = Median(road, &Times::wall), oursCpu = Median(road, &Times::cpu);
  state.counters["road_ms"] = ours * 1000;
  state.counters["gs_ms"] = Median(gs, &Times::wall) * 1000;
  state.counters["pdftoppm_ms"] = Median(poppler, &Times::wall) * 1000;
  state.counters["x_gs"] = ours / Median(gs, &Times::wall);
  state.counters["x_pdftoppm"] = ours / Median(poppler, &Times::wall);
  state.counters["road_cpu_ms"] = oursCpu * 1000;
  state.counters["x_gs_cpu"] = oursCpu / Median(gs, &Times::cpu);
  state.counters["x_pdftoppm_cpu"] = oursCpu / Median(poppler, &Times::cpu);
  state.counters["pages"] = document.pages;
  state.SetItemsProcessed(state.iterations() * document.pages);
}

const bool kRegistered = [] {
  for (const bench_common::DocumentSource& source : bench_common::kDocumentSources)
    for (const Driver& driver : kDrivers)
      benchmark::RegisterBenchmark((std::string("BM_PclRoad/") + source.name + "/" + driver.name).c_str(), BM_PclRoad,
                                   driver, std::string(source.name))
          ->Iterations(kRounds)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
