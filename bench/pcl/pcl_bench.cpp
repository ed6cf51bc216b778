// The PCL drivers' hot paths beside the standard tools doing the same work: commands formatted
// against snprintf, the PCL XL encoder's elements and image data against plain copies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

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

}  // namespace
