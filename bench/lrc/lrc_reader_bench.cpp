// Opening a string file (read whole, every check once) and looking texts up in it (a linear walk
// over the entries, then one allocation for the formatted text).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lrc/lrc_file.h"
#include "lrc_testing/lrc_writer.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

namespace fs = std::filesystem;

namespace {

// A file of `count` menu texts with accelerators, ids 1 to count, in the run's root.
class BenchFile {
 public:
  explicit BenchFile(int count) {
    std::vector<lrc_testing::Entry> entries;
    for (int id = 1; id <= count; ++id)
      entries.push_back({.id = static_cast<DWORD>(id),
                         .text = u"Save the document as\tCtrl+Shift+S",
                         .kind = lrc::kKindMenuText,
                         .flags = lrc::kFlagAccelerator | lrc::kFlagEllipsis,
                         .letter = u'a'});
    const fs::path path = platform_testing::TemporaryRoot() / ("bench" + std::to_string(count) + ".lrc");
    lrc_testing::WriteBytes(path, lrc_testing::SimpleFile(entries));
    path_ = platform::Utf8ToWide(path.string());
  }
  const char16_t* Path() const { return path_.c_str(); }

 private:
  std::u16string path_;
};

void BM_OpenAndCheck(benchmark::State& state) {
  const BenchFile file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    lrc::LrcFile* open = lrc::LrcOpenW(file.Path());
    if (!open) state.SkipWithError("the file did not open");
    benchmark::DoNotOptimize(open);
    lrc::LrcClose(open);
  }
}
BENCHMARK(BM_OpenAndCheck)->Arg(100)->Arg(2000);

// The last id costs the longest walk.
void BM_GetStringLastEntry(benchmark::State& state) {
  const BenchFile file(static_cast<int>(state.range(0)));
  lrc::LrcFile* open = lrc::LrcOpenW(file.Path());
  if (!open) state.SkipWithError("the file did not open");
  const auto lastId = static_cast<DWORD>(state.range(0));
  for (auto _ : state) {
    WCHAR* text = lrc::LrcGetStringW(open, lastId);
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
  lrc::LrcClose(open);
}
BENCHMARK(BM_GetStringLastEntry)->Arg(100)->Arg(2000);

void BM_FormatString(benchmark::State& state) {
  const BenchFile file(1);
  lrc::LrcFile* open = lrc::LrcOpenW(file.Path());
  if (!open) state.SkipWithError("the file did not open");
  const lrc::LrcStringEntry* entry = lrc::LrcFindEntry(open, 1);
  for (auto _ : state) {
    WCHAR* text = lrc::LrcFormatString(entry);
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
  lrc::LrcClose(open);
}
BENCHMARK(BM_FormatString);

}  // namespace
