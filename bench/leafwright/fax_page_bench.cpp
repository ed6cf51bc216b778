// The fax page writer's T.6 coding of a 1728 x 2332 text page into memory, in pages a second,
// beside libtiff's Group 4 encoder coding the same bitmap into memory (the anchor).
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

#include "leafwright_testing/fax_pages.h"
#include "leafwright/fax_page_writer.h"

namespace {

// Codes one generated text page as Group 4 in two ways and reports pages a second and coded size
// for each. Page() draws the picture once, on first use. WriterT6 codes the pixel block cut from
// the page's BMP form, while LibtiffGroup4 packs the same pixels into its own rows and writes
// through callbacks into a TiffMemory. Both empty their output at the start of a pass, so the
// final byte count is that of one page.
const leafwright::testing::Picture& Page() {
  static const auto page = leafwright::testing::Text(1728, 2332);
  return page;
}

// The page's BMP pixel block (bottom row first, white = 1).
const std::vector<std::uint8_t>& PixelBlock() {
  // Byte 62 is where the pixels of a two-colour BMP start: 14 bytes of file header, 40 of info
  // header and two 4-byte palette entries.
  static const std::vector<std::uint8_t> block = [] {
    const auto file = leafwright::testing::BmpFile(Page());
    return std::vector<std::uint8_t>(file.begin() + 62, file.end());
  }();
  return block;
}

void WriterT6(benchmark::State& state) {
  const auto& block = PixelBlock();
  leafwright::testing::MemoryFaxFile file;
  for (auto _ : state) {
    file.Clear();
    // The order is fixed: the later calls take no file and work on the page BeginFaxPage opened.
    // The first failure stops the chain.
    if (!leafwright::BeginFaxPage(1728, 2332, 0xFF, leafwright::kFaxCodingMmr, 200, file) ||
        !leafwright::EncodeFaxRows(block, 2332) || !leafwright::EndFaxPage())
      state.SkipWithError("page not written");
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(file.Bytes().size());
}
BENCHMARK(WriterT6)->Unit(benchmark::kMillisecond);

// libtiff writing to a memory buffer through its client procedures.
struct TiffMemory {
  std::vector<std::uint8_t> bytes;
  // Offset of the next write; it can lie before the end after a seek back.
  toff_t position = 0;
};
tsize_t TiffRead(thandle_t, tdata_t, tsize_t) { return 0; }
tsize_t TiffWrite(thandle_t h, tdata_t data, tsize_t size) {
  auto& m = *static_cast<TiffMemory*>(h);
  // Grows only past the end. With 8 bytes held, 4 written at position 4 overwrite the last four,
  // as when libtiff patches its header.
  if (m.bytes.size() < m.position + size) m.bytes.resize(m.position + size);
  std::memcpy(m.bytes.data() + m.position, data, std::size_t(size));
  m.position += toff_t(size);
  return size;
}
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto& m = *static_cast<TiffMemory*>(h);
  m.position = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m.position + offset : m.bytes.size() + offset;
  return m.position;
}
// The buffer belongs to the benchmark, so it outlives TIFFClose.
int TiffCloseProc(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
// Zero tells libtiff that the stream can't be mapped.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

void LibtiffGroup4(benchmark::State& state) {
  // Rows top first, 1 = black, as libtiff takes them with PhotometricInterpretation 0.
  std::vector<std::uint8_t> rows(std::size_t{216} * 2332, 0);
  // A row is 1728 / 8 = 216 bytes, leftmost pixel in the high bit: x = 10 sets 0x20 in byte 1.
  for (std::uint32_t y = 0; y < 2332; ++y)
    for (std::uint32_t x = 0; x < 1728; ++x)
      if (Page().At(x, y)) rows[y * 216 + x / 8] |= std::uint8_t(0x80 >> (x % 8));
  TiffMemory memory;
  for (auto _ : state) {
    memory = {};
    TIFF* tiff = TIFFClientOpen("page", "w", &memory, TiffRead, TiffWrite, TiffSeek, TiffCloseProc, TiffSize, TiffMap,
                                TiffUnmap);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2332);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    // One strip for the whole page, because T.6 coding starts afresh at each strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2332);
    for (std::uint32_t y = 0; y < 2332; ++y) TIFFWriteScanline(tiff, rows.data() + y * 216, y, 0);
    // Closing flushes the last coded data and writes the directory, so it belongs inside the timed
    // loop.
    TIFFClose(tiff);
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Counts the TIFF header and directory as well as the coded rows.
  state.counters["bytes"] = double(memory.bytes.size());
}
BENCHMARK(LibtiffGroup4)->Unit(benchmark::kMillisecond);

}  // namespace
