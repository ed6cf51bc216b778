// A page of 1,000 hatched rectangles and lines through a printer DC to the recorder driver, ended
// directly (played on the driver's page) beside ended on a despooled queue (written into the job
// as a journal page): what journal mode costs the application per page.
#include <benchmark/benchmark.h>

#include "platform/module.h"
#include "platform/registry.h"
#include "platform_testing/spooler_ports.h"
#include "platform_testing/temporary_root.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi_testing/recorder_setup.h"

using namespace platformgdi_testing;
using platform::gdi::LogBrush;
using platform::gdi::PrinterDc;

namespace {

RecorderControls& Recorder() {
  // The queue is added once; the benchmarks run more than once.
  static RecorderControls recorder = [] {
    RecorderControls controls = LoadRecorder(platform::ModulePath(nullptr).parent_path());
    AddRecorderQueue(platform_testing::TemporaryRoot());
    return controls;
  }();
  recorder.configure("page=4960x7016;dpi=600;hooks=0x0001");
  return recorder;
}

void Despooled(DWORD on) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  OpenPrinterW(kQueue.c_str(), &printer, &administer);
  platform_testing::SetServerRendering(printer, on != 0);
  ClosePrinter(printer);
}

void Pages(benchmark::State& state, bool journal) {
  RecorderControls& recorder = Recorder();
  Despooled(journal ? 1 : 0);
  PrinterDc dc(kQueue, nullptr);
  dc.StartDoc(u"Pages");
  for (auto _ : state) {
    dc.StartPage();
    dc.SelectBrush({LogBrush::Kind::kHatch, 0x000000, HS_CROSS});
    for (LONG i = 0; i < 500; ++i) {
      dc.Rectangle(100 + i * 9, 100 + i * 13, 400 + i * 9, 300 + i * 13);
      dc.MoveTo(100, 100 + i * 13);
      dc.LineTo(4800, 200 + i * 13);
    }
    dc.EndPage();
    recorder.clear();
  }
  dc.AbortDoc();  // the journal is not despooled here
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_DirectPage(benchmark::State& state) { Pages(state, false); }
void BM_JournalPage(benchmark::State& state) { Pages(state, true); }

}  // namespace

BENCHMARK(BM_DirectPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalPage)->Unit(benchmark::kMillisecond);
