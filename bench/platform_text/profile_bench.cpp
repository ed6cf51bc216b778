// Reading one key from a large profile file: every call reads and parses the file, as callers
// that read a setting each time they need it rely on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

namespace fs = std::filesystem;

namespace {

// `sections` sections of 10 keys each, as ANSI (UTF-8) or UTF-16LE with a byte-order mark.
std::u16string MakeFile(const fs::path& folder, int sections, bool utf16) {
  std::u16string text;
  for (int s = 0; s < sections; ++s) {
    text += u"; printer profile " + platform::Utf8ToWide(std::to_string(s)) + u"\r\n[Device" +
            platform::Utf8ToWide(std::to_string(s)) + u"]\r\n";
    for (int k = 0; k < 10; ++k)
      text += u"Key" + platform::Utf8ToWide(std::to_string(k)) + u" = \"value \u65e5\u672c " +
              platform::Utf8ToWide(std::to_string(s * 10 + k)) + u"\"\r\n";
    text += u"\r\n";
  }
  const fs::path path = folder / ((utf16 ? "wide" : "ansi") + std::to_string(sections) + ".ini");
  const std::string bytes = utf16
                                ? "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)
                                : platform::WideToUtf8(text);
  platform::WriteFileAtomically(path, bytes);
  return platform::Utf8ToWide(path.string());
}

// Args: number of sections, and 1 for a UTF-16 file. The key is in the last section.
void BM_GetPrivateProfileStringLargeFile(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::u16string file = MakeFile(platform_testing::TemporaryRoot(), sections, state.range(1) != 0);
  const std::u16string section = u"device" + platform::Utf8ToWide(std::to_string(sections - 1));
  WCHAR value[64];
  for (auto _ : state) {
    const DWORD n = GetPrivateProfileStringW(section.c_str(), u"KEY9", u"", value, 64, file.c_str());
    if (n == 0) state.SkipWithError("key not found");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GetPrivateProfileStringLargeFile)->Args({100, 0})->Args({5000, 0})->Args({5000, 1});

void BM_GetPrivateProfileIntSmallFile(benchmark::State& state) {
  const std::u16string file = MakeFile(platform_testing::TemporaryRoot(), 5, false);
  for (auto _ : state) benchmark::DoNotOptimize(GetPrivateProfileIntW(u"Device4", u"Key3", 0, file.c_str()));
}
BENCHMARK(BM_GetPrivateProfileIntSmallFile);

}  // namespace
