#include "registry_tree.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace platform::registry {
namespace {

// Keys a step adds take ids from here on until they are written: no database id comes near.
constexpr KeyId kFirstNewKey = KeyId{1} << 62;

struct Top {
  std::vector<std::u16string> names;
  std::vector<KeyId> ids;  // of the keys down to the top; empty when the top is missing
};

struct CachedTrees {
  std::uint64_t serial = 0;  // of the connection the trees were read with
  std::uint32_t version = 0;
  std::shared_ptr<Hive> tree;
  std::vector<Top> tops;
};

// Used by steps only, which run under the registry's lock.
std::map<std::string, CachedTrees, std::less<>>& Cache() {
  static std::map<std::string, CachedTrees, std::less<>> cache;
  return cache;
}

// The keys at each path, made where a write asks for it. `made` tells whether any was.
std::vector<Top> FindTops(HiveDb& db, std::span<const SubtreePath> paths, bool write, bool& made) {
  std::vector<Top> tops(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Top& top = tops[i];
    for (std::u16string_view rest = paths[i].path; !rest.empty();) {
      const std::size_t cut = std::min(rest.find(u'\\'), rest.size());
      top.names.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(std::min(cut + 1, rest.size()));
    }
    KeyId at = kRootKey;
    for (const std::u16string& name : top.names) {
      std::optional<KeyId> next = db.FindSubkey(at, name);
      if (!next && write && paths[i].make) {
        const std::int64_t now = FileTimeNow();
        db.SetWritten(at, now);
        next = db.AddSubkey(at, name, now);
        made = true;
      }
      if (!next) {
        top.ids.clear();
        break;
      }
      top.ids.push_back(at = *next);
    }
  }
  return tops;
}

std::shared_ptr<Hive> Load(HiveDb& db, const std::vector<Top>& tops) {
  auto tree = std::make_shared<Hive>(kFirstNewKey);
  for (const Top& top : tops) {
    if (top.ids.empty()) continue;
    Key* at = &tree->Root();
    for (std::size_t k = 0; k < top.ids.size(); ++k) {
      Key* next = at->FindSubkey(top.names[k]);
      if (!next) next = tree->AddSubkeyWithId(*at, top.ids[k], top.names[k], 0);
      if (!next) throw DbError{SQLITE_CORRUPT};
      at = next;
    }
    db.Load(top.ids.back(), *tree, *at);
  }
  return tree;
}

bool SameValues(const std::vector<Value>& a, const std::vector<Value>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Value& x, const Value& y) {
    return x.name == y.name && x.type == y.type && x.data == y.data;
  });
}

// Writes the values of `key` as `after` has them, `before` being what the database holds.
void WriteValues(HiveDb& db, KeyId key, const std::vector<Value>& before, const std::vector<Value>& after) {
  if (SameValues(before, after)) return;
  std::unordered_map<std::u16string, std::size_t> places;
  for (std::size_t i = 0; i < before.size(); ++i) places.emplace(ToUpper(before[i].name), i);
  // The database keeps a value's place and puts new ones last: when `after` keeps the values it
  // shares with `before` in their order and adds new ones after them, changing those is enough.
  std::vector<std::optional<std::size_t>> from(after.size());
  std::vector<bool> kept(before.size());
  bool inPlace = true, added = false;
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto found = places.find(ToUpper(after[i].name));
    if (found == places.end()) {
      added = true;
      continue;
    }
    from[i] = found->second;
    kept[found->second] = true;
    if (added || (last && *last > found->second)) inPlace = false;
    last = found->second;
  }
  if (!inPlace) {
    db.DeleteValues(key);
    for (const Value& value : after) db.SetValue(key, value.name, value.type, value.data);
    return;
  }
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!kept[i]) db.DeleteValue(key, before[i].name);
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Value& value = after[i];
    if (from[i] && before[*from[i]].type == value.type && before[*from[i]].data == value.data) continue;
    db.SetValue(key, value.name, value.type, value.data);
  }
}

// Writes what the step changed in `tree`, as its log tells. Keys added take their database ids.
void WriteBack(HiveDb& db, Hive& tree, const ChangeLog& log) {
  for (const std::uint64_t id : log.removed) db.RemoveKey(id);
  for (const auto& [id, before] : log.touched) {
    const Key* key = tree.Find(id);
    if (!key) continue;  // removed after it was touched
    if (before.name != key->name) db.Rename(id, key->name);
    if (before.lastWrite != key->lastWrite) db.SetWritten(id, key->lastWrite);
    WriteValues(db, id, before.values, key->values);
  }
  for (const std::uint64_t id : log.added) {
    Key* key = tree.Find(id);
    if (!key) continue;  // removed again, or below a key that was
    tree.Renumber(*key, db.AddSubkey(key->parent->id, key->name, key->lastWrite));
    WriteValues(db, key->id, {}, key->values);
  }
}

#ifndef NDEBUG
// Debug builds check that the log holds every change the step made: a key changed in place
// without Key::Touch would be lost to the database.
void CheckLogged(const Hive& before, const Hive& after, const ChangeLog& log) {
  std::vector<const Key*> pending{&before.Root()};
  while (!pending.empty()) {
    const Key* old = pending.back();
    pending.pop_back();
    const Key* now = after.Find(old->id);
    if (!now) continue;
    if (!log.touched.count(old->id) &&
        (old->name != now->name || old->lastWrite != now->lastWrite || !SameValues(old->values, now->values)))
      throw std::logic_error("a key was changed without Key::Touch");
    for (const auto& child : old->subkeys) pending.push_back(child.get());
  }
}
#endif

}  // namespace

LONG WithSubtrees(std::string_view hive, Access access, std::span<const SubtreePath> paths, const TreeStep& step) {
  std::string cacheKey(hive);
  for (const SubtreePath& path : paths) {
    cacheKey += '\n';
    cacheKey += WideToUtf8(path.path);
  }
  return WithHive(hive, access, [&](HiveDb& db) -> LONG {
    const bool write = access == Access::Write;
    db.Snapshot();
    CachedTrees& cached = Cache()[cacheKey];
    const std::uint32_t version = db.Version();
    bool fresh = cached.tree && cached.serial == db.Serial() && cached.version == version;
    for (std::size_t i = 0; fresh && write && i < paths.size(); ++i)
      fresh = !paths[i].make || !cached.tops[i].ids.empty();
    std::shared_ptr<Hive> tree = cached.tree;
    std::vector<Top> tops = cached.tops;
    bool made = false;
    if (!fresh) {
      tops = FindTops(db, paths, write, made);
      tree = Load(db, tops);
    }
    // Keys made in this transaction are gone when it is rolled back.
    const bool keep = !made;
    const CachedTrees read{db.Serial(), version, tree, tops};
    std::vector<Key*> keys;
    for (const Top& top : tops) keys.push_back(top.ids.empty() ? nullptr : tree->Find(top.ids.back()));
    if (!write) {
      if (!fresh) cached = read;
      return step(*tree, keys);
    }
    // A write step changes the kept tree in place, logging what it changes, so that only that is
    // written: the tree is kept again once the transaction is committed.
    cached = {};
#ifndef NDEBUG
    const std::unique_ptr<Hive> before = tree->Clone();
#endif
    tree->StartLog();
    LONG result = ERROR_SUCCESS;
    try {
      result = step(*tree, keys);
    } catch (...) {
      tree->TakeLog();
      throw;
    }
    const ChangeLog log = tree->TakeLog();
#ifndef NDEBUG
    CheckLogged(*before, *tree, log);
#endif
    if (result != ERROR_SUCCESS) {
      if (keep && log.Empty()) cached = read;
      return result;
    }
    WriteBack(db, *tree, log);
    db.AfterCommit([&cached, &db, tree, tops] { cached = {db.Serial(), db.Version(), tree, tops}; });
    return ERROR_SUCCESS;
  });
}

}  // namespace platform::registry
