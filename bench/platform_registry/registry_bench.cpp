// The registry's calls on hives of 1,000, 16,000 and 100,000 values, side by side with SQLite
// doing the same upsert and select through its own API on a table of as many rows, with the
// hives' settings (WAL journal, synchronous=FULL): the anchor. A change is a transaction flushed
// to disk, so run it on the disk that matters (the system temporary folder, or TMPDIR). Each
// hive is written as a hive file of format 1 and converted on its first use; the conversion of
// one is timed too.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr int kValuesPerKey = 100;

// "K12", "V7": the names of the keys and values below.
std::string Numbered(char letter, int number) {
  std::string name(1, letter);
  name += std::to_string(number);
  return name;
}

template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutName(std::string& out, std::string_view ascii) {
  Put(out, static_cast<std::uint16_t>(ascii.size()));
  for (const char c : ascii) Put(out, static_cast<char16_t>(c));
}

// A hive file of format 1 (platform/internal/registry_hive.h): Bench\K<k>, each key with 100
// DWORD values V0 to V99, `values` values in all.
std::string HiveOfFormat1(int values) {
  std::string records;
  const auto key = [&](std::uint64_t id, std::uint64_t parent, std::string_view name, int count) {
    Put(records, id);
    Put(records, parent);
    Put(records, std::int64_t{0});
    PutName(records, name);
    Put(records, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
      PutName(records, Numbered('V', i));
      Put(records, std::uint32_t{REG_DWORD});
      Put(records, std::uint32_t{4});
      Put(records, static_cast<std::uint32_t>(i));
    }
  };
  const int keys = values / kValuesPerKey;
  key(0, 0, "", 0);
  key(1, 0, "Bench", 0);
  for (int k = 0; k < keys; ++k) key(2 + k, 1, Numbered('K', k), kValuesPerKey);
  std::string file = "SUITEREG";
  Put(file, std::uint32_t{1});
  Put(file, static_cast<std::uint32_t>(keys + 2));
  Put(file, static_cast<std::uint64_t>(keys + 2));
  Put(file, static_cast<std::uint32_t>(
                ::crc32(0, reinterpret_cast<const Bytef*>(records.data()), static_cast<uInt>(records.size()))));
  Put(file, std::uint32_t{0});
  return file + records;
}

// The user hive of a made-up user, holding `values` values.
std::u16string PlaceHive(int values, int user) {
  const std::string sid = "S-1-5-21-0-0-0-" + std::to_string(user);
  const fs::path folder = platform_testing::TemporaryRoot() / "registry";
  fs::create_directories(folder);
  std::ofstream(folder / (sid + ".hive"), std::ios::binary) << HiveOfFormat1(values);
  return Utf8ToWide(sid);
}

// Bench\K0 of a hive of `values` values, made once a size, and written to once since, as the
// anchor's table was.
HKEY HiveKey(int values) {
  static std::map<int, HKEY> keys;
  HKEY& key = keys[values];
  if (!key) {
    RegOpenKeyExW(HKEY_USERS, (PlaceHive(values, 1000000 + values) + u"\\Bench\\K0").c_str(), 0, KEY_ALL_ACCESS, &key);
    const DWORD zero = 0;
    RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
  }
  return key;
}

// The anchor: a table of `rows` settings in a database of its own.
struct Anchor {
  ~Anchor() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* select = nullptr;
};

Anchor& AnchorOf(int rows) {
  static std::map<int, Anchor> anchors;
  Anchor& anchor = anchors[rows];
  if (anchor.db) return anchor;
  const fs::path file = platform_testing::TemporaryRoot() / ("anchor-" + std::to_string(rows) + ".db");
  sqlite3_open(file.c_str(), &anchor.db);
  sqlite3_exec(anchor.db,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
               "CREATE TABLE settings (name TEXT PRIMARY KEY, type INTEGER NOT NULL, data BLOB NOT NULL);",
               nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(anchor.db,
                     "INSERT INTO settings VALUES (?1, ?2, ?3) "
                     "ON CONFLICT (name) DO UPDATE SET type = excluded.type, data = excluded.data",
                     -1, &anchor.upsert, nullptr);
  sqlite3_prepare_v2(anchor.db, "SELECT type, data FROM settings WHERE name = ?1", -1, &anchor.select, nullptr);
  sqlite3_exec(anchor.db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < rows; ++i) {
    const std::string name = Numbered('K', i / kValuesPerKey) + '\\' + Numbered('V', i % kValuesPerKey);
    sqlite3_bind_text(anchor.upsert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(anchor.upsert, 2, REG_DWORD);
    sqlite3_bind_blob(anchor.upsert, 3, &i, 4, SQLITE_TRANSIENT);
    sqlite3_step(anchor.upsert);
    sqlite3_reset(anchor.upsert);
  }
  sqlite3_exec(anchor.db, "COMMIT", nullptr, nullptr, nullptr);
  return anchor;
}

void BM_RegistrySetDword(benchmark::State& state) {
  HKEY key = HiveKey(static_cast<int>(state.range(0)));
  DWORD counter = 0;
  for (auto _ : state) {
    ++counter;
    if (RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&counter), sizeof counter))
      state.SkipWithError("RegSetValueExW failed");
  }
}

void BM_SqliteSetDword(benchmark::State& state) {
  Anchor& anchor = AnchorOf(static_cast<int>(state.range(0)));
  DWORD counter = 0;
  for (auto _ : state) {
    ++counter;
    sqlite3_bind_text(anchor.upsert, 1, "K0\\Counter", -1, SQLITE_STATIC);
    sqlite3_bind_int(anchor.upsert, 2, REG_DWORD);
    sqlite3_bind_blob(anchor.upsert, 3, &counter, sizeof counter, SQLITE_STATIC);
    if (sqlite3_step(anchor.upsert) != SQLITE_DONE) state.SkipWithError("upsert failed");
    sqlite3_reset(anchor.upsert);
  }
}

void BM_RegistryQueryValue(benchmark::State& state) {
  HKEY key = HiveKey(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key, u"V42", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size))
      state.SkipWithError("RegQueryValueExW failed");
    benchmark::DoNotOptimize(value);
  }
}

void BM_SqliteQueryValue(benchmark::State& state) {
  Anchor& anchor = AnchorOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sqlite3_bind_text(anchor.select, 1, "K0\\V42", -1, SQLITE_STATIC);
    if (sqlite3_step(anchor.select) != SQLITE_ROW) state.SkipWithError("select failed");
    DWORD value = 0;
    std::memcpy(&value, sqlite3_column_blob(anchor.select, 1), sizeof value);
    benchmark::DoNotOptimize(value);
    sqlite3_reset(anchor.select);
  }
}

#define SIZES ->Arg(1000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_RegistrySetDword) SIZES;
BENCHMARK(BM_SqliteSetDword) SIZES;
BENCHMARK(BM_RegistryQueryValue) SIZES;
BENCHMARK(BM_SqliteQueryValue) SIZES;

// A hive of `values` values for one benchmark, placed on its first use only: its file becomes the
// hive's database, which must not be written over while it is open (on repetitions).
std::u16string PlacedHive(int values, int user) {
  static std::map<int, std::u16string> placed;
  auto found = placed.find(user);
  if (found == placed.end()) found = placed.emplace(user, PlaceHive(values, user)).first;
  return found->second;
}

// The first use of a hive file of format 1: it is converted into a database. Every conversion is
// of a user of its own, repetitions included.
void BM_ConvertFormat1(benchmark::State& state) {
  static int user = 2000000;
  for (auto _ : state) {
    state.PauseTiming();
    const std::u16string sid = PlaceHive(static_cast<int>(state.range(0)), ++user);
    state.ResumeTiming();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, (sid + u"\\Bench").c_str(), 0, KEY_READ, &key)) {
      state.SkipWithError("RegOpenKeyExW failed");
      break;
    }
    RegCloseKey(key);
  }
}
BENCHMARK(BM_ConvertFormat1)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Opening a key by path, one query, closing it.
void BM_OpenQueryClose(benchmark::State& state) {
  const std::u16string path = PlacedHive(1000, 3000000) + u"\\Bench\\K3";
  BYTE buffer[256];
  for (auto _ : state) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &key)) state.SkipWithError("RegOpenKeyExW failed");
    DWORD size = sizeof buffer;
    if (RegQueryValueExW(key, u"V7", nullptr, nullptr, buffer, &size)) state.SkipWithError("RegQueryValueExW failed");
    RegCloseKey(key);
  }
}
BENCHMARK(BM_OpenQueryClose);

// Walking the subkeys of Bench, one call a subkey.
void BM_EnumSubkeys(benchmark::State& state) {
  HKEY key = nullptr;
  const std::u16string sid = PlacedHive(static_cast<int>(state.range(0)) * kValuesPerKey, 4000000);
  if (RegOpenKeyExW(HKEY_USERS, (sid + u"\\Bench").c_str(), 0, KEY_READ, &key))
    state.SkipWithError("RegOpenKeyExW failed");
  WCHAR name[256];
  for (auto _ : state) {
    DWORD i = 0;
    for (;; ++i) {
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    }
    if (i != state.range(0)) state.SkipWithError("RegEnumKeyExW stopped early");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  RegCloseKey(key);
}
BENCHMARK(BM_EnumSubkeys)->Arg(100);

}  // namespace
