// Feeds arbitrary bytes to the conversion of hive files of format 1. The checksum is fixed up
// first, so that mutated files reach the structure checks; a file that parses must convert into a
// hive database that reads back as the same tree: names, times, values and their order.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "registry_db.h"
#include "registry_hive.h"

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kChecksumOffset = 24;

using platform::registry::Hive;
using platform::registry::Key;

bool SameKeys(const Key& a, const Key& b) {
  if (a.id != b.id || a.name != b.name || a.lastWrite != b.lastWrite || a.values.size() != b.values.size() ||
      a.subkeys.size() != b.subkeys.size())
    return false;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type ||
        a.values[i].data != b.values[i].data)
      return false;
  for (std::size_t i = 0; i < a.subkeys.size(); ++i)
    if (!SameKeys(*a.subkeys[i], *b.subkeys[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Hive::Parse(bytes);
  if (bytes.size() >= kHeaderSize) {
    const auto* body = reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        ::crc32(::crc32(0, nullptr, 0), body, static_cast<uInt>(bytes.size() - kHeaderSize)));
    std::memcpy(bytes.data() + kChecksumOffset, &crc, sizeof crc);
  }
  if (const auto tree = Hive::Parse(bytes)) {
    try {
      const auto db = platform::registry::HiveDb::InMemory(*tree);
      Hive back;
      db->Begin(false);
      db->Load(platform::registry::kRootKey, back, back.Root());
      db->Commit();
      back.Root().lastWrite = db->Written(platform::registry::kRootKey).value_or(-1);
      if (!SameKeys(tree->Root(), back.Root())) std::abort();
    } catch (const platform::registry::DbError&) {
      std::abort();
    }
  }
  return 0;
}
