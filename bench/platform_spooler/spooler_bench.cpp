// The spooler's queue: a job written to the store (started, ended and deleted) with 0 to 1,600
// other jobs waiting on a paused printer, where the empty queue is the anchor; and EnumJobsW over
// queues of 100 to 2,000 jobs, all of them or a window of ten. The root is in memory, so the
// figures are the store's CPU rather than the disk's syncs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/spooler.h"
#include "platform_testing/spooler_ports.h"
#include "platform_testing/temporary_root.h"

namespace {

// A paused printer on the local port "NUL:", made once.
HANDLE Printer() {
  static HANDLE printer = [] {
    platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
    const std::u16string port = u"NUL:";
    platform_testing::AddPrinterDriver(u"Bench");
    platform_testing::XcvMonitor(u"Local Port", u"AddPort", port.c_str(),
                                 static_cast<DWORD>((port.size() + 1) * sizeof(char16_t)));
    HANDLE made = platform_testing::AddPrintQueue(u"Bench Queue", port, u"Bench");
    SetPrinterW(made, 0, nullptr, PRINTER_CONTROL_PAUSE);
    return made;
  }();
  return printer;
}

DWORD AddJob(HANDLE printer) {
  std::u16string document = u"Bench document";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (id) EndDocPrinter(printer);
  return id;
}

std::vector<DWORD> JobIds(HANDLE printer) {
  DWORD needed = 0, returned = 0;
  EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &returned);
  std::vector<DWORD> ids;
  for (DWORD i = 0; i < returned; ++i) ids.push_back(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())[i].JobId);
  return ids;
}

// The paused printer holds exactly `jobs` jobs.
HANDLE QueueOf(std::size_t jobs) {
  HANDLE printer = Printer();
  std::vector<DWORD> ids = JobIds(printer);
  for (std::size_t i = jobs; i < ids.size(); ++i) SetJobW(printer, ids[i], 0, nullptr, JOB_CONTROL_DELETE);
  for (std::size_t i = ids.size(); i < jobs; ++i) AddJob(printer);
  return printer;
}

void BM_JobThroughStore(benchmark::State& state) {
  HANDLE printer = QueueOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const DWORD id = AddJob(printer);
    if (!id || !SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE)) state.SkipWithError("the job failed");
  }
}
BENCHMARK(BM_JobThroughStore)->Arg(0)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

// Level 2 of jobs [first, first + count) of a queue of range(0) jobs; items are the jobs returned.
void EnumJobs(benchmark::State& state, DWORD first, DWORD count) {
  HANDLE printer = QueueOf(static_cast<std::size_t>(state.range(0)));
  std::vector<BYTE> buffer;
  DWORD returned = 0;
  for (auto _ : state) {
    DWORD needed = 0;
    if (!EnumJobsW(printer, first, count, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &returned)) {
      buffer.resize(needed);
      if (!EnumJobsW(printer, first, count, 2, buffer.data(), needed, &needed, &returned))
        state.SkipWithError("EnumJobsW failed");
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * returned);
}

void BM_EnumAllJobs(benchmark::State& state) { EnumJobs(state, 0, 0xFFFFFFFF); }
void BM_EnumTenJobs(benchmark::State& state) { EnumJobs(state, static_cast<DWORD>(state.range(0) / 2), 10); }
BENCHMARK(BM_EnumAllJobs)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumTenJobs)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
