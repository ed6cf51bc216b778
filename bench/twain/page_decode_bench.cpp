// An A4 page at 600 dpi (4960 x 7016) of text-like content, as a T.6 TIFF and as a JBIG TIFF,
// from the cached page file through the data source's memory transfer path (decode into the
// current image held in memory, handed over in memory strips) and through its decoder alone,
// beside libtiff's TIFFReadEncodedStrip and JBIG-KIT's jbg_dec_in alone on the same bytes.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <jbig.h>
}

#include "devicesim/page_maker.h"
#include "twain_datasource_testing/page_pictures.h"
#include "platform_testing/temporary_root.h"
#include "twain_datasource/page_bitmap.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/page_convert.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/tiff_page.h"

namespace tavds {
// Nothing in this file reads it by name. As a const at namespace scope it is visible to other
// translation units only where an included header has declared it extern.
const SourceKind kSourceKind{Transport::Network, "SOFTWARE\\Tervane\\%s\\TWAIN\\Network"};
}  // namespace tavds

namespace {

constexpr std::uint32_t kWidth = 4960, kHeight = 7016;
constexpr std::size_t kMemoryStrip = 64 * 1024;  // what an application's memory transfer asks for

// Both members are complete TIFF files rather than bare coded data, which is why the JBIG-KIT
// benchmark has to look up its strip first.
struct PageFiles {
  std::string t6;
  std::string jbig;
};

// Draws and encodes the picture once, on the first call. Each benchmark calls it ahead of its
// timing loop, so the encoding is not measured, and the returned reference stays valid while
// benchmarks run.
const PageFiles& Pages() {
  static const PageFiles pages = [] {
    const devicesim::PageImage page = devicesim::BlackAndWhite(page_testing::TextLikePicture(kWidth, kHeight));
    return PageFiles{
        devicesim::MakeTiffPage(page, {.coding = devicesim::PageCoding::Mmr, .xResolution = 600, .yResolution = 600}),
        devicesim::MakeTiffPage(page, {.coding = devicesim::PageCoding::Jbig, .xResolution = 600, .yResolution = 600})};
  }();
  return pages;
}

// Puts the bytes where the data source looks for a cached page and returns that path. The data
// source's folder is created only when there is none yet, so later calls share it; without a
// folder nothing can be measured and the process aborts.
std::filesystem::path CachedPageFile(const std::string& bytes, DWORD fileId) {
  platform_testing::TemporaryRoot();
  if (tavds::TemporaryFolder().empty() && !tavds::CreateTemporaryFolder()) std::abort();
  const std::filesystem::path path = tavds::BoxPageImageFile(fileId, 1);
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before a reader opens the path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// One iteration is one page: convert it into the current bitmap, copy that out strip by strip,
// release it. The three calls share the data source's current image, so their order matters.
void SourceTransfer(benchmark::State& state, const std::string& bytes, DWORD fileId) {
  const std::filesystem::path pageFile = CachedPageFile(bytes, fileId);
  const tavds::ConversionTargets targets{.pixelType = TWPT_BW};
  std::vector<std::uint8_t> strip(kMemoryStrip);
  for (auto _ : state) {
    tavds::PageImageInfo info;
    if (!tavds::ConvertTiffPageToBitmap(pageFile, 1, &targets, info, tavds::PageOutput::Memory))
      state.SkipWithError("conversion failed");
    const std::size_t size = tavds::CurrentBitmap().header.biSizeImage;
    for (std::size_t at = 0; at < size; at += kMemoryStrip) {
      // The last strip is cut to what is left. At 620 bytes a row, 7016 rows make 4,349,920 bytes:
      // 66 strips of 65,536 bytes, then one of 24,544.
      if (!tavds::CopyCurrentRows(at, strip.data(), std::min(kMemoryStrip, size - at))) state.SkipWithError("no rows");
      benchmark::DoNotOptimize(strip.data());
    }
    tavds::ReleaseCurrentRows();
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The source's decoder alone, from memory: what the transfer path adds is file work.
void SourceDecode(benchmark::State& state, const std::string& bytes) {
  std::size_t rows = 0;
  for (auto _ : state) {
    tavds::MemoryTiffInput input(bytes);
    const tavds::TiffPage page = tavds::OpenTiffPage(input, 0);
    // The decoder hands its output to this callback piece by piece. Nothing is stored; the pointer
    // and the running total only keep the compiler from dropping the work.
    tavds::DecodeTiffPage(page, input, [&](const std::uint8_t* data, std::size_t count) {
      benchmark::DoNotOptimize(data);
      rows += count;
    });
  }
  benchmark::DoNotOptimize(rows);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SourceDecodeT6(benchmark::State& state) { SourceDecode(state, Pages().t6); }
void BM_SourceDecodeJbig(benchmark::State& state) { SourceDecode(state, Pages().jbig); }

// The file ids 1, 2 and 3 differ between the benchmarks that write a page file, so none overwrites
// another's.
void BM_SourceTransferT6(benchmark::State& state) { SourceTransfer(state, Pages().t6, 1); }
void BM_SourceTransferJbig(benchmark::State& state) { SourceTransfer(state, Pages().jbig, 2); }

void BM_LibtiffReadEncodedStripT6(benchmark::State& state) {
  const std::filesystem::path pageFile = CachedPageFile(Pages().t6, 3);
  // Room for the decoded page: (4960 + 7) / 8 = 620 bytes a row, times 7016 rows. Only strip 0 is
  // read below, so the figure covers the page as long as the TIFF holds it in one strip.
  std::vector<std::uint8_t> rows(std::size_t{(kWidth + 7) / 8} * kHeight);
  for (auto _ : state) {
    TIFF* tiff = TIFFOpen(pageFile.c_str(), "r");
    // The null test comes first, so a failed open never reaches the read; the close below has its
    // own test for the same case.
    if (tiff == nullptr || TIFFReadEncodedStrip(tiff, 0, rows.data(), static_cast<tmsize_t>(rows.size())) < 0)
      state.SkipWithError("libtiff failed");
    benchmark::DoNotOptimize(rows.data());
    if (tiff) TIFFClose(tiff);
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_JbigKitDecodeIn(benchmark::State& state) {
  tavds::MemoryTiffInput input(Pages().jbig);
  const tavds::TiffDirectory directory = tavds::ReadTiffDirectory(input, 0);
  // Cuts the coded data out of the TIFF by the directory's offset and byte count, before timing
  // starts. The copy also gives jbg_dec_in the writable pointer its signature asks for.
  std::vector<unsigned char> bie(
      Pages().jbig.begin() + static_cast<std::ptrdiff_t>(directory.stripOffsets[0]),
      Pages().jbig.begin() + static_cast<std::ptrdiff_t>(directory.stripOffsets[0] + directory.stripByteCounts[0]));
  for (auto _ : state) {
    jbg_dec_state decoder;
    jbg_dec_init(&decoder);
    std::size_t used = 0;
    // JBG_EOK means the image was decoded to its end; input that stops early gives another code
    // and counts as a failure.
    if (jbg_dec_in(&decoder, bie.data(), bie.size(), &used) != JBG_EOK) state.SkipWithError("JBIG-KIT failed");
    // The image belongs to the decoder, so it has to be used before jbg_dec_free.
    benchmark::DoNotOptimize(jbg_dec_getimage(&decoder, 0));
    jbg_dec_free(&decoder);
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SourceTransferT6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceDecodeT6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffReadEncodedStripT6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceTransferJbig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceDecodeJbig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JbigKitDecodeIn)->Unit(benchmark::kMillisecond);

}  // namespace
