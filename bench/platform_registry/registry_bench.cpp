// The registry's calls on a hive of this process: the lock, the freshness check and the lookup on
// every call, a whole-hive write per change, and a new read of the hive after another process
// changed it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// <hive>\Bench\<name> with `subkeys` subkeys and a string value "Value".
HKEY Prepare(const std::u16string& name, int subkeys, HKEY hive = HKEY_CURRENT_USER) {
  platform_testing::TemporaryRoot();
  HKEY key = nullptr;
  RegCreateKeyExW(hive, (u"Bench\\" + name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  const std::u16string text = u"a setting of ordinary length";
  RegSetValueExW(key, u"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  for (int i = 0; i < subkeys; ++i) {
    HKEY sub = nullptr;
    RegCreateKeyExW(key, Utf8ToWide("Sub" + std::to_string(i)).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegSetValueExW(sub, u"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(sub);
  }
  return key;
}

void BM_QueryValue(benchmark::State& state) {
  HKEY key = Prepare(u"Query", 0);
  BYTE buffer[256];
  for (auto _ : state) {
    DWORD size = sizeof buffer;
    benchmark::DoNotOptimize(RegQueryValueExW(key, u"Value", nullptr, nullptr, buffer, &size));
  }
  RegCloseKey(key);
}
BENCHMARK(BM_QueryValue);

void BM_OpenQueryClose(benchmark::State& state) {
  RegCloseKey(Prepare(u"Open", 0));
  BYTE buffer[256];
  for (auto _ : state) {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, u"Bench\\Open", 0, KEY_READ, &key);
    DWORD size = sizeof buffer;
    benchmark::DoNotOptimize(RegQueryValueExW(key, u"Value", nullptr, nullptr, buffer, &size));
    RegCloseKey(key);
  }
}
BENCHMARK(BM_OpenQueryClose);

void BM_EnumSubkeys(benchmark::State& state) {
  HKEY key = Prepare(u"Enum", static_cast<int>(state.range(0)));
  WCHAR name[256];
  for (auto _ : state) {
    for (DWORD i = 0;; ++i) {
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  RegCloseKey(key);
}
BENCHMARK(BM_EnumSubkeys)->Arg(100);

// A change: the whole hive is written and flushed to disk.
void BM_SetValue(benchmark::State& state) {
  HKEY key = Prepare(u"Set", static_cast<int>(state.range(0)));
  DWORD counter = 0;
  for (auto _ : state) {
    ++counter;
    RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&counter), sizeof counter);
  }
  RegCloseKey(key);
}
BENCHMARK(BM_SetValue)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The first call after another process changed the hive reads and checks all of it. The time
// includes changing the file's time, which is what makes it look changed.
void BM_QueryAfterOutsideChange(benchmark::State& state) {
  // The machine hive holds nothing else, so its size is what the argument says.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Bench");
  HKEY key = Prepare(u"Reload", static_cast<int>(state.range(0)), HKEY_LOCAL_MACHINE);
  const fs::path hive = platform_testing::TemporaryRoot() / "registry" / "machine.hive";
  BYTE buffer[256];
  for (auto _ : state) {
    fs::last_write_time(hive, fs::last_write_time(hive) + std::chrono::seconds(1));
    DWORD size = sizeof buffer;
    benchmark::DoNotOptimize(RegQueryValueExW(key, u"Value", nullptr, nullptr, buffer, &size));
  }
  RegCloseKey(key);
}
BENCHMARK(BM_QueryAfterOutsideChange)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
