/*
 * Carries out registry operations on key handles against the stored hives. Apart from closing, an
 * operation turns its handle into a Target with Resolve, checks what it can without the hive, and
 * does the rest in a callback that WithHive runs for reading or writing, where Locate finds the
 * key. An opened handle is a number in a process-wide table that stands for a hive name, key id,
 * file id and rights, not for a pointer, so whether the key still exists is checked again at use.
 * HKEY_USERS has no hive of its own and is answered from the list of user hives.
 */
#include "registry_keys.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "registry_store.h"

namespace platform::registry {
namespace {

constexpr REGSAM kDelete = 0x00010000;
// These bits lie above the 24 that Granted keeps, so they never reach a handle's record; Granted
// turns them into specific rights instead.
constexpr REGSAM kGenericRead = 0x80000000, kGenericWrite = 0x40000000, kGenericExecute = 0x20000000,
                 kGenericAll = 0x10000000, kMaximumAllowed = 0x02000000;

// HKEY_CLASSES_ROOT stands for this key of the machine hive.
constexpr std::u16string_view kClassesPath[] = {u"SOFTWARE", u"Classes"};

// A hive's name kept for as long as the process runs, so that a handle names its hive without a
// copy of its own (a call on a handle then allocates nothing for it).
std::string_view HiveName(std::string_view name) {
  // A set's elements stay where they are when others are added, and none is erased here, so the
  // returned view remains valid after the lock is released. The transparent comparison lets a name
  // be looked up without building a string.
  static std::mutex mutex;
  static std::set<std::string, std::less<>> names;
  std::lock_guard guard(mutex);
  auto found = names.find(name);
  if (found == names.end()) found = names.emplace(name).first;
  return *found;
}

// What a handle stands for.
struct Target {
  bool users = false;                         // HKEY_USERS itself: the list of user hives
  std::string_view hive;                      // otherwise the hive (a HiveName) ...
  KeyId id = kRootKey;                        // ... and the key in it
  std::uint64_t file = 0;                     // the hive file the key's id is of (for keys but the root)
  std::span<const std::u16string_view> base;  // a path below that key that the handle means
  // The default serves the predefined keys; Resolve replaces it with the recorded rights for an
  // opened handle.
  REGSAM access = KEY_ALL_ACCESS;
  bool predefined = false;
};

struct OpenKeyRecord {
  std::string_view hive;  // a HiveName
  KeyId id;
  std::uint64_t file;
  REGSAM access;
};

// The open handles. A handle's number is never used twice, so a closed handle stays invalid.
class HandleTable {
 public:
  HKEY Add(OpenKeyRecord record) {
    std::lock_guard guard(mutex_);
    // Raised before use, so the first handle is 0x1004 and the next 0x1008.
    next_ += 4;
    records_.emplace(next_, std::move(record));
    return reinterpret_cast<HKEY>(next_);
  }
  // Returns a copy, so the caller can go on using the record without the lock even if another
  // thread closes the handle.
  std::optional<OpenKeyRecord> Get(HKEY key) {
    std::lock_guard guard(mutex_);
    const auto it = records_.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == records_.end()) return std::nullopt;
    return it->second;
  }
  bool Remove(HKEY key) {
    std::lock_guard guard(mutex_);
    return records_.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
  }

 private:
  std::mutex mutex_;
  std::uintptr_t next_ = 0x1000;
  std::unordered_map<std::uintptr_t, OpenKeyRecord> records_;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// Turns the wanted rights into those a handle carries. A request of kGenericRead alone is masked
// to 0 and then gains KEY_READ; kMaximumAllowed gives full access.
REGSAM Granted(REGSAM desired) {
  REGSAM granted = desired & 0x00FFFFFF;
  if (desired & kGenericRead) granted |= KEY_READ;
  if (desired & kGenericWrite) granted |= KEY_WRITE;
  if (desired & kGenericExecute) granted |= KEY_EXECUTE;
  if (desired & (kGenericAll | kMaximumAllowed)) granted |= KEY_ALL_ACCESS;
  return granted;
}

// Every bit of `needed` must be there; having some of them is not enough.
bool Allows(const Target& target, REGSAM needed) { return (target.access & needed) == needed; }

// Tries the predefined keys first and the handle table last. Apart from HKEY_CLASSES_ROOT, whose
// base path is still to be walked, the target then names its key directly. The target is of use
// only after ERROR_SUCCESS.
LONG Resolve(HKEY key, Target& target) {
  target = {};
  target.predefined = true;
  if (key == HKEY_LOCAL_MACHINE) {
    target.hive = kMachineHive;
  } else if (key == HKEY_CURRENT_USER) {
    target.hive = HiveName(CurrentUserSid());
  } else if (key == HKEY_USERS) {
    target.users = true;
  } else if (key == HKEY_CLASSES_ROOT) {
    target.hive = kMachineHive;
    target.base = kClassesPath;
  } else if (auto record = Handles().Get(key)) {
    target.predefined = false;
    target.hive = record->hive;
    target.id = record->id;
    target.file = record->file;
    target.access = record->access;
  } else {
    return ERROR_INVALID_HANDLE;
  }
  return ERROR_SUCCESS;
}

// Key names of a path. A path may end in one "\" but not start with one, and no name is empty.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string_view>& names) {
  // The names are views into `path`, so they last only as long as the caller's string. An empty
  // path gives no names and means the key itself.
  names.clear();
  if (path.empty()) return ERROR_SUCCESS;
  if (path.front() == u'\\') return ERROR_BAD_PATHNAME;
  // A lone "\" was refused above, so something is always left. "A\B\" gives A and B, while "A\\B"
  // fails below on the empty name in the middle.
  if (path.back() == u'\\') path.remove_suffix(1);
  for (std::size_t start = 0;;) {
    const std::size_t cut = path.find(u'\\', start);
    // Without a further separator `cut` is npos, and substr shortens the oversized count to the
    // rest of the path.
    const std::u16string_view name = path.substr(start, cut - start);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    names.push_back(name);
    if (cut == std::u16string_view::npos) return ERROR_SUCCESS;
    start = cut + 1;
  }
}

// Below HKEY_USERS the first name picks the user hive. `missing` answers a name that is no hive.
LONG EnterUserHive(Target& target, std::vector<std::u16string_view>& names, LONG missing) {
  // There must be at least one name, since the front one is read without a check. On a match it is
  // removed, and the remaining names count from the root of that hive.
  for (const std::string& sid : UserHives()) {
    if (CompareNoCase(Utf8ToWide(sid), names.front()) != 0) continue;
    target.users = false;
    target.hive = HiveName(sid);
    target.id = 0;
    names.erase(names.begin());
    return ERROR_SUCCESS;
  }
  return missing;
}

std::optional<KeyId> Walk(HiveDb& db, std::optional<KeyId> key, std::span<const std::u16string_view> names) {
  // A missing name leaves the result empty and ends the walk; with no names the starting key comes
  // back unchanged.
  for (const auto name : names) {
    if (!key) break;
    key = db.FindSubkey(*key, name);
  }
  return key;
}

// Whether the handle's key is still there. The ids of a hive file that replaced the one a handle
// was opened on mean other keys.
bool StillThere(HiveDb& db, const Target& target) {
  // The root needs no check, as it is never deleted and has the same id in each hive file. Other
  // keys need both the same file and an entry under their id.
  return target.id == kRootKey || (target.file == db.FileId() && db.Written(target.id));
}

// The key `target` means: its key, then down its base path. `key` is empty when that path is
// missing; with `create` it is made.
LONG Locate(HiveDb& db, const Target& target, std::optional<KeyId>& key, bool create = false, std::int64_t now = 0) {
  key.reset();
  db.Snapshot();
  if (!StillThere(db, target)) return ERROR_KEY_DELETED;
  KeyId at = target.id;
  for (const auto name : target.base) {
    std::optional<KeyId> next = db.FindSubkey(at, name);
    if (!next) {
      // A missing base path is no error here, so callers that do not create must test `key` before
      // using it.
      if (!create) return ERROR_SUCCESS;
      // The key gaining a subkey gets the new write time as well.
      db.SetWritten(at, now);
      next = db.AddSubkey(at, name, now);
    }
    at = *next;
  }
  key = at;
  return ERROR_SUCCESS;
}

}  // namespace

FILETIME ToFileTime(std::int64_t time) {
  // Going through an unsigned type makes the shift fill with zeros. 0x100000002, for example,
  // gives a low half of 2 and a high half of 1.
  const auto bits = static_cast<std::uint64_t>(time);
  return {static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

LONG OpenKey(HKEY key, std::u16string_view path, REGSAM desired, HKEY& result) {
  result = nullptr;
  Target target;
  std::vector<std::u16string_view> names;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (LONG error = SplitPath(path, names); error != ERROR_SUCCESS) return error;
  // A predefined key is its own handle, so nothing is added to the table and CloseKey has nothing
  // to remove for it. An opened handle with an empty path gets a second, independent handle.
  if (names.empty() && target.predefined) {
    result = key;
    return ERROR_SUCCESS;
  }
  if (target.users) {
    if (LONG error = EnterUserHive(target, names, ERROR_FILE_NOT_FOUND); error != ERROR_SUCCESS) return error;
  }
  OpenKeyRecord record{target.hive, kRootKey, 0, Granted(desired)};
  const LONG error = WithHive(target.hive, Access::Read, [&](HiveDb& db) -> LONG {
    std::optional<KeyId> found;
    if (LONG e = Locate(db, target, found); e != ERROR_SUCCESS) return e;
    found = Walk(db, found, names);
    if (!found) return ERROR_FILE_NOT_FOUND;
    // The id is stored with the id of the file it came from, because StillThere trusts the one
    // only together with the other.
    record.id = *found;
    record.file = db.FileId();
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return error;
  result = Handles().Add(std::move(record));
  return ERROR_SUCCESS;
}

LONG CreateKey(HKEY key, std::u16string_view path, DWORD options, REGSAM desired, HKEY& result, DWORD& disposition) {
  result = nullptr;
  if (options != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
  Target target;
  std::vector<std::u16string_view> names;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (LONG error = SplitPath(path, names); error != ERROR_SUCCESS) return error;
  if (names.empty() && target.predefined) {
    result = key;
    disposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  }
  // New user hives are not made through HKEY_USERS.
  if (target.users) {
    if (LONG error = EnterUserHive(target, names, ERROR_ACCESS_DENIED); error != ERROR_SUCCESS) return error;
  }
  OpenKeyRecord record{target.hive, kRootKey, 0, Granted(desired)};
  const LONG error = WithHive(target.hive, Access::Write, [&](HiveDb& db) -> LONG {
    const std::int64_t now = FileTimeNow();
    std::optional<KeyId> found;
    if (LONG e = Locate(db, target, found, true, now); e != ERROR_SUCCESS) return e;
    KeyId at = *found;
    std::size_t existing = 0;
    // Goes down as far as the keys exist. For A\B\C with only A present it stops with `existing`
    // at 1 and `at` on A, and the loop below makes B and C.
    for (std::optional<KeyId> next; existing < names.size() && (next = db.FindSubkey(at, names[existing])); ++existing)
      at = *next;
    disposition = REG_OPENED_EXISTING_KEY;
    if (existing < names.size()) {
      // The right to create subkeys matters only when something is missing; opening an existing
      // path does not ask for it.
      if (!Allows(target, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      // Tested before the first new key of the path is written, so a path that is too deep does
      // not leave its upper part behind.
      if (db.Depth(at) + static_cast<int>(names.size() - existing) > kMaxDepth) return ERROR_INVALID_PARAMETER;
      // Only the deepest existing key changes by gaining a subkey; the new ones receive the same
      // time as they are added.
      db.SetWritten(at, now);
      for (; existing < names.size(); ++existing) at = db.AddSubkey(at, names[existing], now);
      disposition = REG_CREATED_NEW_KEY;
    }
    record.id = at;
    record.file = db.FileId();
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return error;
  result = Handles().Add(std::move(record));
  return ERROR_SUCCESS;
}

LONG CloseKey(HKEY key) {
  // The predefined handles form one range of numbers, and closing them succeeds without effect.
  // Any other handle can be closed once; a second try finds no record and returns
  // ERROR_INVALID_HANDLE.
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  const auto first = reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT);
  if (value >= first && value <= reinterpret_cast<std::uintptr_t>(HKEY_DYN_DATA)) return ERROR_SUCCESS;
  return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::string& data) {
  Target target;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (!Allows(target, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (target.users) return ERROR_FILE_NOT_FOUND;
  // Tries the value directly first, which works only without a base path, as the id is otherwise
  // not yet that of the key meant. After a miss, Locate tells a deleted key from a missing value.
  return WithHive(target.hive, Access::Read, [&](HiveDb& db) -> LONG {
    // A key's values go with it: a value found tells that the key is there.
    if (target.base.empty() && (target.id == kRootKey || target.file == db.FileId()) &&
        db.FindValue(target.id, name, type, data))
      return ERROR_SUCCESS;
    std::optional<KeyId> at;
    if (LONG e = Locate(db, target, at); e != ERROR_SUCCESS) return e;
    return at && db.FindValue(*at, name, type, data) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::string_view data) {
  Target target;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (!Allows(target, KEY_SET_VALUE) || target.users) return ERROR_ACCESS_DENIED;
  if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  // A value bigger than a whole hive may be is refused before the hive is opened for writing.
  if (data.size() > kMaxHiveBytes) return ERROR_OUTOFMEMORY;
  return WithHive(target.hive, Access::Write, [&](HiveDb& db) -> LONG {
    const std::int64_t now = FileTimeNow();
    std::optional<KeyId> at;
    // Creating is on, so a missing base path is made and `at` is set whenever this succeeds; that
    // is why it is used below without a test.
    if (LONG e = Locate(db, target, at, true, now); e != ERROR_SUCCESS) return e;
    db.SetValue(*at, name, type, data);
    db.SetWritten(*at, now);
    return ERROR_SUCCESS;
  });
}

LONG DeleteValue(HKEY key, std::u16string_view name) {
  Target target;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (!Allows(target, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (target.users) return ERROR_FILE_NOT_FOUND;
  return WithHive(target.hive, Access::Write, [&](HiveDb& db) -> LONG {
    std::optional<KeyId> at;
    if (LONG e = Locate(db, target, at); e != ERROR_SUCCESS) return e;
    // When there is nothing to delete, the key keeps its write time.
    if (!at || !db.DeleteValue(*at, name)) return ERROR_FILE_NOT_FOUND;
    db.SetWritten(*at, FileTimeNow());
    return ERROR_SUCCESS;
  });
}

LONG EnumKey(HKEY key, DWORD index, std::u16string& name, std::int64_t& lastWrite) {
  Target target;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (!Allows(target, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (target.users) {
    // The list is fetched anew on each call, so an index refers to the hives present at that
    // moment. They have no write time here and report 0.
    const auto sids = UserHives();
    if (index >= sids.size()) return ERROR_NO_MORE_ITEMS;
    name = Utf8ToWide(sids[index]);
    lastWrite = 0;
    return ERROR_SUCCESS;
  }
  return WithHive(target.hive, Access::Read, [&](HiveDb& db) -> LONG {
    std::optional<KeyId> at;
    if (LONG e = Locate(db, target, at); e != ERROR_SUCCESS) return e;
    std::optional<SubkeyEntry> entry = at ? db.SubkeyAt(*at, index) : std::nullopt;
    if (!entry) return ERROR_NO_MORE_ITEMS;
    name = std::move(entry->name);
    lastWrite = entry->written;
    return ERROR_SUCCESS;
  });
}

LONG EnumValue(HKEY key, DWORD index, Value& value) {
  Target target;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (!Allows(target, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (target.users) return ERROR_NO_MORE_ITEMS;
  return WithHive(target.hive, Access::Read, [&](HiveDb& db) -> LONG {
    std::optional<KeyId> at;
    if (LONG e = Locate(db, target, at); e != ERROR_SUCCESS) return e;
    // A missing base path looks like a key without values.
    std::optional<Value> found = at ? db.ValueAt(*at, index) : std::nullopt;
    if (!found) return ERROR_NO_MORE_ITEMS;
    value = std::move(*found);
    return ERROR_SUCCESS;
  });
}

LONG QueryInfo(HKEY key, KeyInfo& info) {
  Target target;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (!Allows(target, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  info = {};
  if (target.users) {
    for (const std::string& sid : UserHives()) {
      ++info.subKeys;
      // A SID is plain ASCII, so its size in bytes is also its length in characters.
      info.maxSubKeyLength = std::max<DWORD>(info.maxSubKeyLength, sid.size());
    }
    return ERROR_SUCCESS;
  }
  return WithHive(target.hive, Access::Read, [&](HiveDb& db) -> LONG {
    std::optional<KeyId> at;
    // With the base path missing this returns success and leaves the zeroed info, as for an empty
    // key.
    if (LONG e = Locate(db, target, at); e != ERROR_SUCCESS || !at) return e;
    for (const std::u16string& name : db.SubkeyNames(*at)) {
      ++info.subKeys;
      info.maxSubKeyLength = std::max<DWORD>(info.maxSubKeyLength, name.size());
    }
    for (const auto& [nameLength, dataSize] : db.ValueSizes(*at)) {
      ++info.values;
      info.maxValueNameLength = std::max<DWORD>(info.maxValueNameLength, nameLength);
      info.maxValueLength = std::max<DWORD>(info.maxValueLength, dataSize);
    }
    info.lastWrite = db.Written(*at).value_or(0);
    return ERROR_SUCCESS;
  });
}

namespace {

// Deletes the key at `path` below `key`; `withSubkeys` deletes what is below it too. The root of
// a hive and the predefined keys are never deleted.
LONG RemoveKey(HKEY key, std::u16string_view path, bool withSubkeys) {
  Target target;
  std::vector<std::u16string_view> names;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (LONG error = SplitPath(path, names); error != ERROR_SUCCESS) return error;
  if (target.users) {
    // HKEY_USERS itself cannot be deleted, and the second test below refuses a path that names
    // just a user hive, which would mean its root.
    if (names.empty()) return ERROR_ACCESS_DENIED;
    if (LONG error = EnterUserHive(target, names, ERROR_FILE_NOT_FOUND); error != ERROR_SUCCESS) return error;
    if (names.empty()) return ERROR_ACCESS_DENIED;
  }
  if (names.empty() && target.predefined) return ERROR_ACCESS_DENIED;
  return WithHive(target.hive, Access::Write, [&](HiveDb& db) -> LONG {
    std::optional<KeyId> at;
    if (LONG e = Locate(db, target, at); e != ERROR_SUCCESS) return e;
    // With an empty path an opened handle keeps its own key here, so that key is the one deleted.
    at = Walk(db, at, names);
    if (!at) return ERROR_FILE_NOT_FOUND;
    // Looked up before the removal, since the parent's write time has to change too. Without
    // `withSubkeys`, a key that still has subkeys is refused and nothing is changed.
    const std::optional<KeyId> parent = db.Parent(*at);
    if (!parent || (!withSubkeys && db.HasSubkeys(*at))) return ERROR_ACCESS_DENIED;
    db.SetWritten(*parent, FileTimeNow());
    db.RemoveKey(*at);
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG DeleteKey(HKEY key, std::u16string_view path) { return RemoveKey(key, path, false); }

LONG DeleteTree(HKEY key, std::optional<std::u16string_view> path) {
  // A path, even an empty one, deletes the key it names; only a call without a path keeps the key
  // and goes on to empty it.
  if (path) return RemoveKey(key, *path, true);
  Target target;
  if (LONG error = Resolve(key, target); error != ERROR_SUCCESS) return error;
  if (!Allows(target, kDelete | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE) || target.users) return ERROR_ACCESS_DENIED;
  return WithHive(target.hive, Access::Write, [&](HiveDb& db) -> LONG {
    std::optional<KeyId> at;
    // If the base path does not exist there is nothing to empty, and the call succeeds.
    if (LONG e = Locate(db, target, at); e != ERROR_SUCCESS || !at) return e;
    // An already empty key is left as it is, write time included.
    if (!db.HasSubkeys(*at) && db.ValueSizes(*at).empty()) return ERROR_SUCCESS;
    db.ClearKey(*at);
    db.SetWritten(*at, FileTimeNow());
    return ERROR_SUCCESS;
  });
}

}  // namespace platform::registry
