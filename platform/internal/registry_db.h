#pragma once

// One hive as an SQLite database (the hive files under <root>/registry/), opened through the
// checksum layer of registry_vfs.h. WAL journal, synchronous=FULL: a change is on disk once its
// transaction commits. A connection waits up to 10 s for another program's lock on the database.
//
//   CREATE TABLE keys (id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER REFERENCES keys (id),
//                      name TEXT NOT NULL, fold TEXT NOT NULL, written INTEGER NOT NULL);
//   CREATE UNIQUE INDEX keys_by_name ON keys (parent, fold);
//   CREATE TABLE vals (key INTEGER NOT NULL REFERENCES keys (id), fold TEXT NOT NULL,
//                      seq INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL,
//                      data BLOB NOT NULL, PRIMARY KEY (key, fold)) WITHOUT ROWID;
//   CREATE UNIQUE INDEX vals_in_order ON vals (key, seq);
//
// The root key is id 0 with a null parent and an empty name; ids are never used twice. `name` is
// the name as created, in UTF-8 (a UTF-16 unit that is half of no pair as its own 3-byte
// sequence); `fold` is the name in upper case with every UTF-16 unit as its own UTF-8 sequence,
// so that byte order is the registry's order of names without case and equal folds are equal
// names. `written` is the last write time in FILETIME units; `seq` orders a key's values by
// creation; `type` and `data` are the value as written. The database's application_id is
// 0x53524547 ("SREG") and its user_version 2 (the hive file format 1 is registry_hive.h's).
// Pages reserve 8 bytes for their checksum.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "registry_hive.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::registry {

using KeyId = std::uint64_t;
inline constexpr KeyId kRootKey = 0;

// An SQLite failure (its extended result code) inside a hive's operations.
struct DbError {
  int code;
};

// A prepared statement, reset after each use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& BindText(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  // True while there is a row; at the end (or on an error, which is thrown) the statement is reset.
  bool Step();
  // Runs a statement that returns no row.
  void Run();
  void Reset();

  std::int64_t Int(int column) const;
  bool IsNull(int column) const;
  std::string_view Text(int column) const;
  std::string_view Blob(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

struct SubkeyEntry {
  KeyId id = 0;
  std::u16string name;
  std::int64_t written = 0;
};

class HiveDb {
 public:
  // Opens the database file at `path`, which must exist. Nothing is written.
  static std::unique_ptr<HiveDb> Open(const std::filesystem::path& path);
  // Makes a hive database at `path`, an empty file the caller created, holding `tree`, and closes
  // it with everything on disk.
  static void Create(const std::filesystem::path& path, const Hive& tree);
  // A hive database in memory holding `tree`.
  static std::unique_ptr<HiveDb> InMemory(const Hive& tree);
  ~HiveDb();
  HiveDb(const HiveDb&) = delete;
  HiveDb& operator=(const HiveDb&) = delete;

  // A number no other connection of this process has had.
  std::uint64_t Serial() const { return serial_; }
  // Which file the database is: the same for every process and connection while the hive file is
  // the same one (0 for a database in memory).
  std::uint64_t FileId() const { return fileId_; }
  void SetFileId(std::uint64_t id) { fileId_ = id; }
  // Whether the database is a sound hive: SQLite's quick check passes and the schema is a hive's.
  // A sound hive is put in WAL mode when something else changed its journal mode.
  bool CheckSound();

  // Before closing a database whose file was replaced under it: SQLite then leaves its WAL behind,
  // where the file that took its name would take it for its own. What is in it goes into the old
  // file, and the WAL is emptied.
  void EmptyWal() noexcept;

  // A write transaction; a read one starts with Snapshot, which a step calls before it reads
  // with more than one statement (a single statement sees the database as it is).
  void Begin(bool write);
  void Snapshot();
  bool InTransaction() const;
  // Commits, then runs what AfterCommit asked for.
  void Commit();
  void Rollback() noexcept;
  void AfterCommit(std::function<void()> action);
  // The version of the database as this connection sees it: it changes with every change of this
  // or another connection. In a transaction, the version of what the transaction sees; after a
  // commit, the version that commit made.
  std::uint32_t Version();
  // In a transaction: the size the database file has with what the transaction changed.
  std::uint64_t SizeBytes();

  // Keys. A key's depth is the number of keys above it.
  std::optional<std::int64_t> Written(KeyId id);
  std::optional<KeyId> FindSubkey(KeyId parent, std::u16string_view name);
  KeyId AddSubkey(KeyId parent, std::u16string_view name, std::int64_t written);
  void SetWritten(KeyId id, std::int64_t written);
  void Rename(KeyId id, std::u16string_view name);
  int Depth(KeyId id);
  std::optional<KeyId> Parent(KeyId id);
  bool HasSubkeys(KeyId id);
  // Removes every value and subkey of `id`; RemoveKey removes the key too.
  void ClearKey(KeyId id);
  void RemoveKey(KeyId id);
  // Subkeys in the registry's name order and values in creation order, by position. Walking the
  // positions one after the other costs one step each while nothing changes the hive.
  std::optional<SubkeyEntry> SubkeyAt(KeyId parent, DWORD index);
  std::optional<Value> ValueAt(KeyId key, DWORD index);
  std::vector<std::u16string> SubkeyNames(KeyId parent);

  // Values, by name without case. SetValue keeps an existing value's name and place.
  // FindValue gives the type and data only: a query has the name already.
  bool FindValue(KeyId key, std::u16string_view name, DWORD& type, std::string& data);
  void SetValue(KeyId key, std::u16string_view name, DWORD type, std::string_view data);
  bool DeleteValue(KeyId key, std::u16string_view name);
  void DeleteValues(KeyId key);
  // Each value's name length in UTF-16 units and data size in bytes.
  std::vector<std::pair<std::size_t, std::size_t>> ValueSizes(KeyId key);

  // The keys below `top` with their values (and `top`'s values) into `at`, `top`'s place in `tree`.
  void Load(KeyId top, Hive& tree, Key& at);

 private:
  explicit HiveDb(sqlite3* db);
  void Prepare();
  void Store(const Hive& tree);
  struct Statements;
  struct Cursor;
  Cursor& CursorFor(bool values, KeyId key, DWORD index);
  // Steps the query of the subkey or value at `index` of `key`: from where the last walk stood
  // when that was just before it, else by position. Null past the end.
  Statement* StepTo(bool values, KeyId key, DWORD index);

  sqlite3* db_;
  std::uint64_t serial_;
  std::uint64_t fileId_ = 0;
  std::vector<std::function<void()>> afterCommit_;
  std::unique_ptr<Statements> statements_;
  std::vector<Cursor> cursors_;
  std::size_t nextCursor_ = 0;
};

// Names as the database keeps them.
std::string StoredName(std::u16string_view name);
std::string FoldedName(std::u16string_view name);
// FoldedName into `out`, which keeps its buffer.
void FoldName(std::u16string_view name, std::string& out);
std::u16string NameFromStore(std::string_view stored);

}  // namespace platform::registry
