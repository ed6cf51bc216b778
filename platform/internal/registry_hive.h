#pragma once

// A tree of keys with their values in memory, and the reader of the hive files of format 1, which
// the registry converts into its databases (see registry_db.h). The spooler works on such a tree,
// copied from its keys of the machine hive (see registry_tree.h).
//
// Hive file of format 1, little-endian, names in UTF-16LE without a terminator:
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

inline constexpr std::string_view kFormat1Magic{"SUITEREG", 8};
inline constexpr std::size_t kMaxHiveBytes = 8u << 20;
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
inline constexpr int kMaxDepth = 512;

struct Value {
  std::u16string name;
  DWORD type = 0;
  std::string data;
};

class Hive;

struct Key {
  std::uint64_t id = 0;
  std::u16string name;
  std::int64_t lastWrite = 0;  // FILETIME units
  Key* parent = nullptr;
  int depth = 0;                              // levels below the hive's root
  std::vector<Value> values;                  // in the order they were created
  std::vector<std::unique_ptr<Key>> subkeys;  // in name order, without regard to case
  Hive* tree = nullptr;                       // the tree the key is in

  // Call before changing `name`, `lastWrite` or `values` in place: the tree's change log, when it
  // keeps one, then holds what the key was.
  void Touch();
  Key* FindSubkey(std::u16string_view name) const;
  const Value* FindValue(std::u16string_view name) const;
  Value* FindValue(std::u16string_view name);
};

// A key name fits the rules above.
bool IsValidKeyName(std::u16string_view name);

// Now as a last write time: 100 ns units since 1601-01-01 UTC, from the platform's clock.
std::int64_t FileTimeNow();

// What changed in a tree since its log was started: the keys the tree had then that were removed
// (each the top of what went) or touched (with what they were), and the keys added since, in the
// order they were added. Ids from `firstAdded` on are those of added keys.
struct ChangeLog {
  struct Before {
    std::u16string name;
    std::int64_t lastWrite = 0;
    std::vector<Value> values;
  };
  std::uint64_t firstAdded = 0;
  std::vector<std::uint64_t> removed;
  std::unordered_map<std::uint64_t, Before> touched;
  std::vector<std::uint64_t> added;

  bool Empty() const { return removed.empty() && touched.empty() && added.empty(); }
};

class Hive {
 public:
  // An empty tree: the root (id 0) alone. Keys added with AddSubkey take ids from `nextId` on.
  explicit Hive(std::uint64_t nextId = 1);
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  Key& Root() { return *root_; }
  const Key& Root() const { return *root_; }
  // The key with this id, or null when there is none (any more).
  Key* Find(std::uint64_t id);
  const Key* Find(std::uint64_t id) const;
  // Greater than the id of every key added so far.
  std::uint64_t NextId() const { return nextId_; }

  // Adds a subkey that `parent` does not have yet (the caller checked name and absence).
  Key& AddSubkey(Key& parent, std::u16string_view name, std::int64_t now);
  // The same with the id the key has elsewhere (in a file or a database); null when the id is
  // taken or the name is not free.
  Key* AddSubkeyWithId(Key& parent, std::uint64_t id, std::u16string_view name, std::int64_t lastWrite);
  // Gives `key` another id that no key has.
  void Renumber(Key& key, std::uint64_t id);
  // Removes `child` of `parent` with everything below it.
  void RemoveSubkey(Key& parent, const Key& child);
  // Removes every value and subkey of `key`.
  void Clear(Key& key);
  // A deep copy, ids included.
  std::unique_ptr<Hive> Clone() const;

  // Starts keeping a change log of AddSubkey, RemoveSubkey, Clear and Key::Touch (AddSubkeyWithId
  // and Renumber are not logged); TakeLog ends it and answers it.
  void StartLog();
  ChangeLog TakeLog();
  bool Logging() const { return log_ != nullptr; }
  // A number no other tree, and no other state of this one, has had in this process: it changes
  // with every change through the functions above and Key::Touch, and when a log starts or ends.
  // (Values put in place without Touch, as a tree is filled, do not change it.) What is worked out
  // from a tree can be kept as long as the tree's generation stays.
  std::uint64_t Generation() const { return generation_; }
  // Key::Touch's work: keeps what `key` is now, once a log.
  void Touched(const Key& key);

  // The tree in `bytes`, a hive file of format 1, or null when they are not a sound one.
  static std::unique_ptr<Hive> Parse(std::string_view bytes);

 private:
  void Forget(const Key& key);
  void LogRemoved(const Key& key);

  std::unique_ptr<Key> root_;
  std::uint64_t nextId_;
  std::unordered_map<std::uint64_t, Key*> byId_;
  void Changed();

  std::unique_ptr<ChangeLog> log_;
  std::uint64_t generation_ = 0;
};

}  // namespace platform::registry
