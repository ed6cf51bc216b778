// One A4 page at 600 dpi printed through the host to a queue whose port discards the job, by the
// two PCL drivers and the raster driver side by side: solid, grey and hatched rectangles, the
// 24-bit photo stretched over the lower half and 200 paths; and the same page with 60 lines of
// 10-point text in a printer-resident face and in a TrueType face. Three pages a document;
// "sec_per_page" the time a page takes, "bytes_per_page" what the driver sends the printer for it
// (counted once, through a queue on a file port).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pclcommon/settings.h"
#include "platform_testing/spooler_ports.h"
#include "platform_testing/temporary_root.h"
#include "raster_testing/printed_page.h"

namespace {

constexpr int kPages = 3;

struct Driver {
  const char* name;
  std::u16string queue;
  std::vector<BYTE> devmode;  // the DEVMODE to print with
};

// The three queues on "NUL:" and each driver's twin on a file port.
struct Queues {
  std::filesystem::path folder;
  std::vector<Driver> drivers;

  Queues() {
    folder = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
    raster_testing::PrepareNullSpooler();
    const std::u16string file = (folder / "page.prn").u16string();
    if (platform_testing::XcvMonitor(u"Local Port", u"AddPort", file.c_str(), DWORD(file.size() + 1) * 2) != 0)
      std::abort();
    AddPcl("kodo5e", u"PCL Driver", u"kodo5e", u"kodo5e.ini", file);
    AddPcl("kodoxl", u"PCL XL Driver", u"kodoxl", u"kodoxl.ini", file);
    const auto raster = raster_testing::AddNullRasterQueue(u"raster");
    const auto* bytes = reinterpret_cast<const BYTE*>(raster.get());
    drivers.push_back({"raster", u"raster", std::vector<BYTE>(bytes, bytes + sizeof *raster)});
    raster_testing::AddNullRasterQueue(u"raster file", file);
  }

  void AddPcl(const char* name, const std::u16string& driver, const std::u16string& module, const std::u16string& ini,
              const std::u16string& file) {
    if (!platform_testing::AddPrinterDriver(driver, module, ini, u"pclui.dll")) std::abort();
    const std::u16string queue(module.begin(), module.end());
    if (platform_testing::AddPrintQueue(queue, u"NUL:", driver) == nullptr ||
        platform_testing::AddPrintQueue(queue + u" file", file, driver) == nullptr)
      std::abort();
    pcl::PclDevmode devmode;
    pcl::DefaultPclDevmode(devmode, false);  // A4 at 600 dpi
    const auto* bytes = reinterpret_cast<const BYTE*>(&devmode);
    drivers.push_back({name, queue, std::vector<BYTE>(bytes, bytes + sizeof devmode)});
  }

  // The bytes of a document of kPages pages through the driver's twin on the file port.
  double BytesPerPage(const Driver& driver, const raster_testing::PrintedPage& page) const {
    const std::filesystem::path file = folder / "page.prn";
    std::filesystem::remove(file);
    raster_testing::PrintPrintedPages(driver.queue + u" file", Devmode(driver), page, kPages);
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(file) ? double(std::filesystem::file_size(file)) / kPages : -1;
  }

  static const DEVMODEW* Devmode(const Driver& driver) {
    return reinterpret_cast<const DEVMODEW*>(driver.devmode.data());
  }
};

Queues& Shared() {
  static Queues queues;
  return queues;
}

void BM_PrintedPage(benchmark::State& state, std::size_t driver, raster_testing::PrintedPage page) {
  const Queues& queues = Shared();
  const Driver& d = queues.drivers[driver];
  for (auto _ : state) raster_testing::PrintPrintedPages(d.queue, Queues::Devmode(d), page, kPages);
  state.SetItemsProcessed(state.iterations() * kPages);
  state.counters["sec_per_page"] = benchmark::Counter(double(state.iterations() * kPages),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_page"] = queues.BytesPerPage(d, page);
}

// Each driver on the page, then on the page with text in a resident face and a TrueType face.
const bool kRegistered = [] {
  const struct {
    const char* name;
    raster_testing::PrintedPage page;
  } variants[] = {
      {"paths", {true, u""}}, {"resident_text", {true, u"CG Times"}}, {"truetype_text", {true, u"DejaVu Serif"}}};
  const char* drivers[] = {"kodo5e", "kodoxl", "raster"};
  for (const auto& variant : variants)
    for (std::size_t i = 0; i < 3; ++i)
      benchmark::RegisterBenchmark((std::string("BM_PrintedPage/") + variant.name + "/" + drivers[i]).c_str(),
                                   BM_PrintedPage, i, variant.page)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
