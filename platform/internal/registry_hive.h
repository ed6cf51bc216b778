#pragma once

// One hive in memory (a tree of keys with their values) and its file format.
//
// Hive file, little-endian, names in UTF-16LE without a terminator:
//   header, 32 bytes
//     0   8  magic "SUITEREG"
//     8   4  format version: 1
//     12  4  number of key records, the root included
//     16  8  next key id: greater than every key id in the file
//     24  4  CRC-32 (the zlib / IEEE 802.3 one) of every byte after the header
//     28  4  0
//   key records: the root first, every other key after its parent
//     8   key id: the root 0, every other key its own id from 1 to next key id - 1
//     8   parent key id (the root: 0)
//     8   last write time: 100 ns units since 1601-01-01 UTC
//     2   name length in UTF-16 units: the root 0, other keys 1 to 255, no "\" and no NUL
//     ..  name
//     4   number of values, then each value, in the order the values were created:
//           2   name length in UTF-16 units, 0 to 16383 (0: the key's default value)
//           ..  name
//           4   type
//           4   data size in bytes
//           ..  data
//   The file ends with the last record. Keys nest at most 512 deep below the root; the names of
//   the subkeys of one key, and the names of the values of one key, differ without regard to
//   case. A hive file is at most 8 MiB. Anything else is a damaged hive.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

namespace platform::registry {

inline constexpr std::size_t kMaxHiveBytes = 8u << 20;
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
inline constexpr int kMaxDepth = 512;

struct Value {
  std::u16string name;
  DWORD type = 0;
  std::string data;
};

struct Key {
  std::uint64_t id = 0;
  std::u16string name;
  std::int64_t lastWrite = 0;  // FILETIME units
  Key* parent = nullptr;
  int depth = 0;                              // levels below the hive's root
  std::vector<Value> values;                  // in the order they were created
  std::vector<std::unique_ptr<Key>> subkeys;  // in name order, without regard to case

  Key* FindSubkey(std::u16string_view name) const;
  const Value* FindValue(std::u16string_view name) const;
  Value* FindValue(std::u16string_view name);
};

// A key name fits the rules above.
bool IsValidKeyName(std::u16string_view name);

class Hive {
 public:
  // An empty hive: the root alone. Key ids start at a random point, so that a handle to a key of
  // a hive that was removed does not find a key of the hive that replaced it.
  Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  Key& Root() { return *root_; }
  // The key with this id, or null when there is none (any more).
  Key* Find(std::uint64_t id);

  // Adds a subkey that `parent` does not have yet (the caller checked name and absence).
  Key& AddSubkey(Key& parent, std::u16string_view name, std::int64_t now);
  // Removes `child` of `parent` with everything below it.
  void RemoveSubkey(Key& parent, const Key& child);
  // Removes every value and subkey of `key`.
  void Clear(Key& key);

  std::string Serialize() const;
  // The hive in `bytes`, or null when they are not a sound hive file.
  static std::unique_ptr<Hive> Parse(std::string_view bytes);

 private:
  explicit Hive(std::uint64_t nextId);
  void Forget(const Key& key);

  std::unique_ptr<Key> root_;
  std::uint64_t nextId_;
  std::unordered_map<std::uint64_t, Key*> byId_;
};

}  // namespace platform::registry
