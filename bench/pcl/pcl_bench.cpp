// The PCL drivers' hot paths beside the standard tools doing the same work: commands formatted
// against snprintf, the PCL XL encoder's elements and image data against plain copies, and the image
// run-length encoder on photo and blank rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "kodoxl/xl_raster.h"
#include "kodoxl/xl_stream.h"
#include "pclcommon/format.h"

namespace {

void BM_FormatPcl(benchmark::State& state) {
  char out[100];
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pcl::FormatPcl(out, "\x1B*p%dx%dY", {y++ & 0x1FFF, -12}));
  }
}
BENCHMARK(BM_FormatPcl);

void BM_Snprintf(benchmark::State& state) {
  char out[100];
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "\x1B*p%dx%dY", y++ & 0x1FFF, -12));
  }
}
BENCHMARK(BM_Snprintf);

// Stands in for the channel: counts the bytes and drops them.
void Discard(kodoxl::XlStream* stream) {
  stream->flushContext += static_cast<uintptr_t>(stream->length);
  stream->length = 0;
}

kodoxl::XlStream* BenchStream() {
  kodoxl::XlStream* stream = kodoxl::CreateXlStream(kodoxl::kXlStreamBufferSize);
  stream->flushRoutine = Discard;
  stream->channel.bookletPrint = TRUE;  // flushes only when full
  return stream;
}

void BM_XlTextOperators(benchmark::State& state) {
  kodoxl::XlStream* stream = BenchStream();
  const uint16_t characters[16] = {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!'};
  const int16_t advances[16] = {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
  for (auto _ : state) {
    kodoxl::XlSetROP(stream, 0xCC);
    kodoxl::XlText(stream, characters, 16, advances, 16, nullptr, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(stream->flushContext) + stream->length);
  kodoxl::DestroyXlStream(stream);
}
BENCHMARK(BM_XlTextOperators);

void BM_XlImageData(benchmark::State& state) {
  kodoxl::XlStream* stream = BenchStream();
  const std::vector<BYTE> rows(static_cast<std::size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    kodoxl::XlReadImage(stream, 64, 0, 4, static_cast<uint32_t>(rows.size()));
    kodoxl::XlWriteEmbeddedData(stream, rows.data(), static_cast<uint32_t>(rows.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  kodoxl::DestroyXlStream(stream);
}
BENCHMARK(BM_XlImageData)->Arg(64 * 1024);

void BM_MemcpyImageData(benchmark::State& state) {
  const std::vector<BYTE> rows(static_cast<std::size_t>(state.range(0)), 0x5A);
  std::vector<BYTE> buffer(kodoxl::kXlStreamBufferSize);
  for (auto _ : state) {
    for (std::size_t at = 0; at < rows.size(); at += buffer.size()) {
      std::memcpy(buffer.data(), rows.data() + at, std::min(buffer.size(), rows.size() - at));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MemcpyImageData)->Arg(64 * 1024);

// Grey rows of a photo (gradients with noise, as the engine's photo benchmark draws it) or of a
// blank page, 4960 dots wide at 600 dpi, through the image run-length encoder.
void CompressXlRle(benchmark::State& state, bool photo) {
  constexpr uint32_t kRowLength = 4960, kRows = 256;
  std::mt19937 rng(5);
  std::vector<BYTE> rows(std::size_t(kRowLength) * kRows, 255);
  for (uint32_t y = 0; photo && y < kRows; ++y)
    for (uint32_t x = 0; x < kRowLength; ++x) rows[std::size_t(y) * kRowLength + x] = BYTE((x + y + (rng() & 15)) / 8);
  std::vector<BYTE> packed(rows.size());
  int32_t size = 0;
  for (auto _ : state) {
    size = kodoxl::CompressXlRle(rows.data(), packed.data(), uint32_t(rows.size()), kRowLength, kRows);
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rows.size()));
  state.counters["packed"] = double(size);
}
void BM_CompressXlRlePhoto(benchmark::State& state) { CompressXlRle(state, true); }
void BM_CompressXlRleBlank(benchmark::State& state) { CompressXlRle(state, false); }
BENCHMARK(BM_CompressXlRlePhoto);
BENCHMARK(BM_CompressXlRleBlank);

}  // namespace
