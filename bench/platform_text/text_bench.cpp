// Conversions between UTF-16, UTF-8 and the ANSI code pages, on a few kilobytes of mixed text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text.h"

namespace {

std::u16string SampleText() {
  std::u16string text;
  while (text.size() < 4096) text += u"Device=Office MFP caf\u00e9 \u20ac; \u65e5\u672c\u8a9e \uff71\uff72 C:\\Spool\\";
  return text;
}

// Arg: the code page; 932 and 1252 go through iconv, 65001 through the UTF-8 codec.
void BM_WideToAnsi(benchmark::State& state) {
  const auto codePage = static_cast<UINT>(state.range(0));
  const std::u16string text = SampleText();
  for (auto _ : state) benchmark::DoNotOptimize(platform::WideToAnsi(text, codePage));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_WideToAnsi)->Arg(65001)->Arg(1252)->Arg(932);

void BM_AnsiToWide(benchmark::State& state) {
  const auto codePage = static_cast<UINT>(state.range(0));
  const std::string bytes = platform::WideToAnsi(SampleText(), codePage);
  for (auto _ : state) benchmark::DoNotOptimize(platform::AnsiToWide(bytes, codePage));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_AnsiToWide)->Arg(65001)->Arg(1252)->Arg(932);

// The two-call pattern of buffer-sizing callers, on a short text.
void BM_MultiByteToWideCharSizeThenConvert(benchmark::State& state) {
  const char* text = "Office MFP \xE6\x97\xA5\xE6\x9C\xAC";
  WCHAR out[64];
  for (auto _ : state) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, n));
  }
}
BENCHMARK(BM_MultiByteToWideCharSizeThenConvert);

void BM_CompareNoCase(benchmark::State& state) {
  const std::u16string a = u"HKEY_CURRENT_USER\\Software\\Office MFP\\Caf\u00e9",
                       b = u"hkey_current_user\\software\\office mfp\\caf\u00c9";
  for (auto _ : state) benchmark::DoNotOptimize(platform::CompareNoCase(a, b));
}
BENCHMARK(BM_CompareNoCase);

}  // namespace
