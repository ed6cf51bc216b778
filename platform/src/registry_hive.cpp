/*
 * Keeps a registry hive as an in-memory tree of keys and rebuilds one from its binary file form.
 * Hive::Parse checks the header and checksum, reads the key records through Reader, hangs each key
 * under its parent and sorts the subkeys once at the end. The tree owns its keys from root_
 * downwards, while byId_ holds raw pointers to them, so code that adds, renumbers or drops a key
 * must change both. Changes take a new generation number, and between StartLog and TakeLog the
 * hive also collects what AddSubkey, Touched and the removals did.
 */
#include "registry_hive.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/text.h"

// Reader copies integers with memcpy and swaps no bytes, so on a big-endian machine the fields
// would come out reversed.
static_assert(std::endian::native == std::endian::little, "hive files are little-endian");

namespace platform::registry {
namespace {

constexpr std::uint32_t kVersion = 1;
// The 8 bytes of magic that Parse skips, then 4 + 4 + 8 + 4 + 4 for version, count, next id,
// checksum and the reserved field.
constexpr std::size_t kHeaderSize = 32;
// The smallest key record (no name, no values) and value record (no name, no data).
constexpr std::size_t kMinKeyRecord = 8 + 8 + 8 + 2 + 4;
// Dividing the bytes left by these minimum sizes bounds a count from the file before memory is
// allocated for it.
constexpr std::size_t kMinValueRecord = 2 + 4 + 4;

// Runs each byte value through the reflected CRC-32 polynomial bit by bit, so that Crc32 needs one
// lookup per byte. Entry 128, for example, shifts down to 1 in seven rounds and the eighth makes
// it 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::uint32_t Crc32(std::string_view bytes) {
  static constexpr auto kTable = MakeCrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Subkeys are kept in this order, and the binary search in Key::FindSubkey works only while both
// compare names the same way.
bool NameLess(const std::unique_ptr<Key>& a, const std::unique_ptr<Key>& b) {
  return CompareNoCase(a->name, b->name) < 0;
}

// Bounds-checked reads from the file's bytes; a read past the end fails and leaves the target.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Left() const { return bytes_.size() - pos_; }

  template <typename T>
  bool Get(T& value) {
    if (Left() < sizeof(T)) return false;
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool GetName(std::u16string& name, std::size_t maxLength) {
    std::uint16_t length = 0;
    // The length counts UTF-16 units, so a length of 5 needs 10 more bytes. On failure the two
    // length bytes may already be consumed; the callers then give up the whole parse.
    if (!Get(length) || length > maxLength || Left() < length * sizeof(char16_t)) return false;
    name.resize(length);
    std::memcpy(name.data(), bytes_.data() + pos_, length * sizeof(char16_t));
    pos_ += length * sizeof(char16_t);
    return true;
  }
  bool GetBytes(std::string& data, std::size_t size) {
    // Checked before the copy, so a huge size in a short file allocates nothing.
    if (Left() < size) return false;
    data.assign(bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

bool ReadValues(Reader& in, Key& key) {
  std::uint32_t count = 0;
  // With 25 bytes left, for example, at most 25 / 10 = 2 values can follow, and a count of 3 is
  // refused before the resize.
  if (!in.Get(count) || count > in.Left() / kMinValueRecord) return false;
  key.values.resize(count);
  for (Value& value : key.values) {
    std::uint32_t size = 0;
    if (!in.GetName(value.name, kMaxValueNameLength) || !in.Get(value.type) || !in.Get(size) ||
        !in.GetBytes(value.data, size))
      return false;
  }
  // Names must differ without regard to case: sort a view of them and compare neighbours.
  std::vector<std::u16string_view> names;
  // The views point into the names in key.values, which must not be resized while they are in use.
  names.reserve(key.values.size());
  for (const Value& value : key.values) names.push_back(value.name);
  std::sort(names.begin(), names.end(), [](auto a, auto b) { return CompareNoCase(a, b) < 0; });
  return std::adjacent_find(names.begin(), names.end(), [](auto a, auto b) { return CompareNoCase(a, b) == 0; }) ==
         names.end();
}

// Puts each key's subkeys in name order; false when two of them share a name.
bool SortSubkeys(Key& root) {
  std::vector<Key*> pending{&root};
  while (!pending.empty()) {
    Key* key = pending.back();
    pending.pop_back();
    std::sort(key->subkeys.begin(), key->subkeys.end(), NameLess);
    const auto same = [](const auto& a, const auto& b) { return CompareNoCase(a->name, b->name) == 0; };
    // Stops with part of the tree still unsorted, so after a false result the tree has to be
    // dropped.
    if (std::adjacent_find(key->subkeys.begin(), key->subkeys.end(), same) != key->subkeys.end()) return false;
    for (const auto& child : key->subkeys) pending.push_back(child.get());
  }
  return true;
}

}  // namespace

// Needs sorted subkeys, which a tree still being parsed lacks. The lower bound is only the first
// name not less than the wanted one, hence the second comparison.
Key* Key::FindSubkey(std::u16string_view wanted) const {
  const auto it = std::lower_bound(
      subkeys.begin(), subkeys.end(), wanted,
      [](const std::unique_ptr<Key>& k, std::u16string_view n) { return CompareNoCase(k->name, n) < 0; });
  return it != subkeys.end() && CompareNoCase((*it)->name, wanted) == 0 ? it->get() : nullptr;
}

const Value* Key::FindValue(std::u16string_view wanted) const {
  for (const Value& value : values)
    if (CompareNoCase(value.name, wanted) == 0) return &value;
  return nullptr;
}

Value* Key::FindValue(std::u16string_view wanted) { return const_cast<Value*>(std::as_const(*this).FindValue(wanted)); }

// Has to run before the key is changed, because Hive::Touched copies the name, time and values as
// they are at that moment. A key without a hive is left alone.
void Key::Touch() {
  if (tree) tree->Touched(*this);
}

bool IsValidKeyName(std::u16string_view name) {
  // The explicit length 2 keeps the NUL in the set of refused characters; a view made from the
  // literal alone would end at it.
  return !name.empty() && name.size() <= kMaxKeyNameLength &&
         name.find_first_of(std::u16string_view(u"\\\0", 2)) == std::u16string_view::npos;
}

// Counts in units of 100 ns. One second after the clock's epoch gives 10000000 +
// 116444736000000000.
std::int64_t FileTimeNow() {
  constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
  const auto since = SystemClock().WallNow().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100 + kUnixEpochAsFileTime;
}

Hive::Hive(std::uint64_t nextId) : root_(std::make_unique<Key>()), nextId_(nextId) {
  root_->tree = this;
  byId_.emplace(0, root_.get());
  Changed();
}

// The counter is shared by all hives of the process, so two hives, a clone and its source
// included, never carry the same generation.
void Hive::Changed() {
  static std::atomic<std::uint64_t> generations{0};
  generation_ = ++generations;
}

Key* Hive::Find(std::uint64_t id) { return const_cast<Key*>(std::as_const(*this).Find(id)); }

const Key* Hive::Find(std::uint64_t id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// Does not look for an existing subkey of that name, as AddSubkeyWithId does, so the caller must
// have made sure there is none.
Key& Hive::AddSubkey(Key& parent, std::u16string_view name, std::int64_t now) {
  Changed();
  auto child = std::make_unique<Key>();
  child->id = nextId_++;
  child->name = name;
  child->lastWrite = now;
  child->parent = &parent;
  child->depth = parent.depth + 1;
  child->tree = this;
  Key& added = *child;
  byId_.emplace(added.id, &added);
  if (log_) log_->added.push_back(added.id);
  // std::move is only a cast here: insert takes the pointer by reference, so upper_bound can still
  // read the child's name whichever argument is evaluated first.
  parent.subkeys.insert(std::upper_bound(parent.subkeys.begin(), parent.subkeys.end(), child, NameLess),
                        std::move(child));
  return added;
}

Key* Hive::AddSubkeyWithId(Key& parent, std::uint64_t id, std::u16string_view name, std::int64_t lastWrite) {
  if (byId_.count(id) || parent.FindSubkey(name)) return nullptr;
  Changed();
  auto child = std::make_unique<Key>();
  child->id = id;
  child->name = name;
  child->lastWrite = lastWrite;
  child->parent = &parent;
  child->depth = parent.depth + 1;
  child->tree = this;
  Key& added = *child;
  byId_.emplace(id, &added);
  // Keeps the next id above the ids in use: with nextId_ at 5, adding id 9 moves it to 10.
  nextId_ = std::max(nextId_, id + 1);
  parent.subkeys.insert(std::upper_bound(parent.subkeys.begin(), parent.subkeys.end(), child, NameLess),
                        std::move(child));
  return &added;
}

// The new id must be free, since emplace would leave an existing entry in place and this key could
// not be found by its id.
void Hive::Renumber(Key& key, std::uint64_t id) {
  Changed();
  byId_.erase(key.id);
  key.id = id;
  byId_.emplace(id, &key);
  nextId_ = std::max(nextId_, id + 1);
}

// Key ids stay the same in the copy, but a running log is not carried over. The constructor has
// already made the root, so only its time and values are copied.
std::unique_ptr<Hive> Hive::Clone() const {
  auto copy = std::make_unique<Hive>(nextId_);
  copy->root_->lastWrite = root_->lastWrite;
  copy->root_->values = root_->values;
  std::vector<std::pair<const Key*, Key*>> pending{{root_.get(), copy->root_.get()}};
  while (!pending.empty()) {
    // Taken by value, because pop_back destroys the pair.
    const auto [from, to] = pending.back();
    pending.pop_back();
    to->subkeys.reserve(from->subkeys.size());
    for (const auto& child : from->subkeys) {
      auto made = std::make_unique<Key>();
      made->id = child->id;
      made->name = child->name;
      made->lastWrite = child->lastWrite;
      made->parent = to;
      made->depth = child->depth;
      made->values = child->values;
      made->tree = copy.get();
      copy->byId_.emplace(made->id, made.get());
      pending.emplace_back(child.get(), made.get());
      to->subkeys.push_back(std::move(made));  // already in name order
    }
  }
  return copy;
}

void Hive::Forget(const Key& key) {
  std::vector<const Key*> pending{&key};
  while (!pending.empty()) {
    const Key* k = pending.back();
    pending.pop_back();
    byId_.erase(k->id);
    for (const auto& child : k->subkeys) pending.push_back(child.get());
  }
}

void Hive::StartLog() {
  Changed();
  log_ = std::make_unique<ChangeLog>();
  // Tells old keys from new ones: if the next id is 12, key 11 existed before the log and key 12
  // was made during it.
  log_->firstAdded = nextId_;
}

ChangeLog Hive::TakeLog() {
  Changed();
  ChangeLog log = log_ ? std::move(*log_) : ChangeLog{};
  log_.reset();
  return log;
}

void Hive::Touched(const Key& key) {
  Changed();
  // Only the first touch of an old key is stored, so Before stays its state from before its first
  // logged change.
  if (log_ && key.id < log_->firstAdded && !log_->touched.count(key.id))
    log_->touched.emplace(key.id, ChangeLog::Before{key.name, key.lastWrite, key.values});
}

void Hive::LogRemoved(const Key& key) {
  if (log_ && key.id < log_->firstAdded) log_->removed.push_back(key.id);
}

// The order matters: the erase destroys the child and what is below it, so logging and forgetting
// their ids come first. Only the child's own id is logged, not those of its descendants.
void Hive::RemoveSubkey(Key& parent, const Key& child) {
  Changed();
  LogRemoved(child);
  Forget(child);
  std::erase_if(parent.subkeys, [&](const std::unique_ptr<Key>& k) { return k.get() == &child; });
}

void Hive::Clear(Key& key) {
  Changed();
  // Saves the old values for the log before they are cleared below.
  key.Touch();
  for (const auto& child : key.subkeys) {
    LogRemoved(*child);
    Forget(*child);
  }
  key.subkeys.clear();
  key.values.clear();
}

std::unique_ptr<Hive> Hive::Parse(std::string_view bytes) {
  if (bytes.size() < kHeaderSize || bytes.size() > kMaxHiveBytes || !bytes.starts_with(kFormat1Magic)) return nullptr;
  Reader in(bytes.substr(8));
  std::uint32_t version = 0, count = 0, crc = 0, reserved = 0;
  std::uint64_t nextId = 0;
  // These reads cannot fail, as the size check above guarantees a full header.
  in.Get(version);
  in.Get(count);
  in.Get(nextId);
  in.Get(crc);
  in.Get(reserved);
  if (version != kVersion || reserved != 0 || crc != Crc32(bytes.substr(kHeaderSize)) || count == 0 ||
      count > in.Left() / kMinKeyRecord)
    return nullptr;

  auto hive = std::make_unique<Hive>(nextId);
  hive->byId_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t id = 0, parentId = 0;
    auto key = std::make_unique<Key>();
    if (!in.Get(id) || !in.Get(parentId) || !in.Get(key->lastWrite) || !in.GetName(key->name, kMaxKeyNameLength) ||
        !ReadValues(in, *key))
      return nullptr;
    // The first record must be the root; it replaces the one the constructor made, and its entry
    // in byId_ is pointed at the new object.
    if (i == 0) {
      if (id != 0 || parentId != 0 || !key->name.empty()) return nullptr;
      key->tree = hive.get();
      hive->root_ = std::move(key);
      hive->byId_[0] = hive->root_.get();
      continue;
    }
    // Finds only keys already read, so a parent's record must come before those of its children.
    Key* parent = hive->Find(parentId);
    if (id == 0 || id >= nextId || hive->byId_.count(id) || !parent || !IsValidKeyName(key->name) ||
        parent->depth >= kMaxDepth)
      return nullptr;
    key->id = id;
    key->parent = parent;
    key->depth = parent->depth + 1;
    key->tree = hive.get();
    hive->byId_.emplace(id, key.get());
    parent->subkeys.push_back(std::move(key));
  }
  // Bytes after the last record make the file invalid, as do two sibling keys with the same name.
  if (in.Left() != 0 || !SortSubkeys(*hive->root_)) return nullptr;
  return hive;
}

}  // namespace platform::registry
