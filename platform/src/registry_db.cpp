/*
 * Keeps a registry hive in an SQLite database, with one table for the tree of keys and one for
 * their values, both searched by an upper-cased form of the name. A connection is opened and
 * wrapped first; its shared statements are then prepared, after the schema is written for a new
 * hive or during the soundness check for an existing one, and the other operations depend on them.
 * An operation binds a statement, steps it, copies what it needs and resets it for the next user.
 * Enumeration by index remembers where earlier walks stood. SQLite failures travel as DbError.
 */
#include "registry_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/text.h"
#include "registry_vfs.h"

namespace platform::registry {
namespace {

// The same number as the decimal application_id in kSchema, as kFormatVersion is its user_version.
// Each pair must change together, or CheckSound refuses the databases that Store writes.
constexpr std::int64_t kApplicationId = 0x53524547;  // "SREG"
constexpr std::int64_t kFormatVersion = 2;
// How long SQLite keeps trying for a lock held by another connection before it answers
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 10000;
// Walks remembered at once; one more takes over a slot in turn and costs its former walk a fresh
// count from the start.
constexpr std::size_t kCursors = 8;

// Row 0 is the root, the one key inserted with a null parent. The unique index on parent and fold
// allows one subkey per name whatever its case, AUTOINCREMENT keeps ids of deleted keys from being
// used again, and seq holds the order in which values are enumerated.
constexpr const char* kSchema = R"(
CREATE TABLE keys (id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER REFERENCES keys (id),
                   name TEXT NOT NULL, fold TEXT NOT NULL, written INTEGER NOT NULL);
CREATE UNIQUE INDEX keys_by_name ON keys (parent, fold);
CREATE TABLE vals (key INTEGER NOT NULL REFERENCES keys (id), fold TEXT NOT NULL, seq INTEGER NOT NULL,
                   name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,
                   PRIMARY KEY (key, fold)) WITHOUT ROWID;
CREATE UNIQUE INDEX vals_in_order ON vals (key, seq);
INSERT INTO keys (id, parent, name, fold, written) VALUES (0, NULL, '', '', 0);
PRAGMA application_id = 1397900615;
PRAGMA user_version = 2;
)";

// The keys below ?1 (without it), parents before children; UNION, so that even a damaged parent
// chain ends.
#define SUBTREE                                                       \
  "WITH RECURSIVE sub(id) AS (SELECT id FROM keys WHERE parent = ?1 " \
  "UNION SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) "

// For calls that answer SQLITE_OK. sqlite3_step succeeds with other codes, so Step tests its
// result itself.
void Check(int rc) {
  if (rc != SQLITE_OK) throw DbError{rc};
}

void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

// Numbers start at 1 and are not repeated within the process; the atomic keeps that true when
// databases are opened on several threads.
std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Joins surrogate pairs into one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A half without its partner is passed on alone, so that NameFromStore can give it back.
std::string StoredName(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsHigh(name[i]) && i + 1 < name.size() && IsLow(name[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t{name[i]} - 0xD800) << 10) + (name[i + 1] - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, name[i]);
    }
  }
  return out;
}

// Works unit by unit and does not join pairs as StoredName does, so a fold serves for comparing
// and ordering, not for reading a name back. Writing and searching must both use it, or stored
// names are no longer found. Clearing `out` instead of replacing it lets a caller reuse its
// memory.
void FoldName(std::u16string_view name, std::string& out) {
  out.clear();
  out.reserve(name.size());
  for (const char16_t unit : name) AppendUtf8(out, ToUpperUnit(unit));
}

std::string FoldedName(std::u16string_view name) {
  std::string out;
  FoldName(name, out);
  return out;
}

std::u16string NameFromStore(std::string_view stored) {
  std::u16string out;
  out.reserve(stored.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(stored[i]); };
  for (std::size_t i = 0; i < stored.size();) {
    const unsigned char lead = byte(i);
    // A continuation byte (0x80 to 0xBF) cannot lead, so it gets length 0 and counts as invalid.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + length <= stored.size();
    // The length test above has made sure that all bytes of the sequence are there; the loop ends
    // at the first one that is no continuation byte.
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Shortest forms only; a surrogate stands for itself (names may hold unpaired halves).
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, less than the 0x80 that two bytes must reach, so it is refused and ends
    // up as two replacement characters, one for each byte.
    valid = valid && c >= kLeast[length] && c <= 0x10FFFF;
    if (!valid) {
      out += u'\uFFFD';
      // Only one byte is skipped, so a sound character right after a damaged one is still read.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // The reverse of StoredName: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
      // and whose lower ten bits 0x200 give DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

// ---- Statement

Statement::Statement(sqlite3* db, const char* sql) {
  // The flag tells SQLite that the statement will be kept and used many times. When preparing
  // fails, SQLite leaves a null statement, so nothing is left to finalize although the destructor
  // does not run.
  Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

// SQLite refuses to bind a statement that still stands on a row, so the previous user must have
// reset it.
Statement& Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

// The bound bytes stay the caller's until the statement is reset; empty ones are not null.
Statement& Statement::BindText(int index, std::string_view text) {
  // Callers keep converted names in named locals until Run or Step is through; a temporary would
  // be gone too early. A null pointer would bind NULL, which the NOT NULL columns reject, hence
  // the "".
  Check(sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC));
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  Check(sqlite3_bind_blob(statement_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC));
  return *this;
}

// True leaves the statement on a row: the caller reads the columns and then resets it or steps on.
// At the end or on an error it is reset here, after the code has been saved, so callers need no
// Reset when they get false or an exception.
bool Statement::Step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  Reset();
  if (rc != SQLITE_DONE) throw DbError{rc};
  return false;
}

// Steps to the end and drops any rows, which leaves the statement reset and free for its next use.
void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  // The result is ignored because it only repeats the error of the last step, which Step reports.
  sqlite3_reset(statement_);
  // Drops the pointers to the callers' bytes, which may be freed from here on.
  sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

// The view points into SQLite's memory and ends with the next step or reset. The text is fetched
// before its length, so that the length is that of the UTF-8 form.
std::string_view Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string_view();
}

// SQLite gives a null pointer for a blob of no bytes; that becomes an empty view, the same as for
// NULL.
std::string_view Statement::Blob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string_view();
}

// ---- HiveDb

struct HiveDb::Statements {
  // Preparing fails unless the tables exist, so Store runs the schema first and CheckSound takes
  // that failure for a damaged hive. `depth` counts the steps up to the root, 0 for the root and 1
  // for its subkeys, and its bound ends the walk when parents form a ring. `setValue` gives a new
  // value the seq after the key's highest; for an existing one it changes only type and data, so
  // position and spelling stay.
  explicit Statements(sqlite3* db)
      : begin(db, "BEGIN"),
        beginWrite(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        rollback(db, "ROLLBACK"),
        dataVersion(db, "PRAGMA data_version"),
        pageCount(db, "PRAGMA page_count"),
        pageSize(db, "PRAGMA page_size"),
        written(db, "SELECT written FROM keys WHERE id = ?1"),
        findSubkey(db, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2"),
        addSubkey(db, "INSERT INTO keys (parent, name, fold, written) VALUES (?1, ?2, ?3, ?4)"),
        addSubkeyWithId(db, "INSERT INTO keys (id, parent, name, fold, written) VALUES (?1, ?2, ?3, ?4, ?5)"),
        setWritten(db, "UPDATE keys SET written = ?2 WHERE id = ?1"),
        rename(db, "UPDATE keys SET name = ?2, fold = ?3 WHERE id = ?1"),
        depth(db,
              "WITH RECURSIVE up(id, depth) AS (SELECT parent, 1 FROM keys WHERE id = ?1 AND parent IS NOT NULL "
              "UNION ALL SELECT k.parent, up.depth + 1 FROM keys k JOIN up ON k.id = up.id "
              "WHERE k.parent IS NOT NULL AND up.depth <= 1000) SELECT ifnull(max(depth), 0) FROM up"),
        parent(db, "SELECT parent FROM keys WHERE id = ?1"),
        hasSubkeys(db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"),
        deleteValuesBelow(db, SUBTREE "DELETE FROM vals WHERE key IN sub"),
        deleteKeysBelow(db, SUBTREE "DELETE FROM keys WHERE id IN sub"),
        deleteKey(db, "DELETE FROM keys WHERE id = ?1"),
        subkeyAfter(db,
                    "SELECT fold, id, name, written FROM keys WHERE parent = ?1 AND fold > ?2 ORDER BY fold LIMIT 1"),
        subkeyAt(db, "SELECT fold, id, name, written FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2"),
        subkeyNames(db, "SELECT name FROM keys WHERE parent = ?1"),
        findValue(db, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2"),
        setValue(db,
                 "INSERT INTO vals (key, fold, seq, name, type, data) "
                 "VALUES (?1, ?2, (SELECT ifnull(max(seq), 0) + 1 FROM vals WHERE key = ?1), ?3, ?4, ?5) "
                 "ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data"),
        deleteValue(db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2"),
        deleteValues(db, "DELETE FROM vals WHERE key = ?1"),
        valueAfter(db, "SELECT seq, name, type, data FROM vals WHERE key = ?1 AND seq > ?2 ORDER BY seq LIMIT 1"),
        valueAt(db, "SELECT seq, name, type, data FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2"),
        valueSizes(db, "SELECT name, length(data) FROM vals WHERE key = ?1"),
        keysBelow(db,
                  "WITH RECURSIVE sub(id, parent, name, written) AS (SELECT id, parent, name, written FROM keys "
                  "WHERE parent = ?1 UNION SELECT k.id, k.parent, k.name, k.written FROM keys k "
                  "JOIN sub ON k.parent = sub.id) SELECT id, parent, name, written FROM sub"),
        valuesFrom(db, SUBTREE
                   "SELECT key, name, type, data FROM vals WHERE key IN (SELECT id FROM sub UNION SELECT ?1) "
                   "ORDER BY key, seq"),
        keepIdsAbove(db, "UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'keys'") {}

  Statement begin, beginWrite, commit, rollback, dataVersion, pageCount, pageSize;
  Statement written, findSubkey, addSubkey, addSubkeyWithId, setWritten, rename, depth, parent, hasSubkeys;
  Statement deleteValuesBelow, deleteKeysBelow, deleteKey, subkeyAfter, subkeyAt, subkeyNames;
  Statement findValue, setValue, deleteValue, deleteValues, valueAfter, valueAt, valueSizes;
  Statement keysBelow, valuesFrom, keepIdsAbove;
};

// Where the last walk by position over a key's subkeys or values stood.
struct HiveDb::Cursor {
  bool values = false;
  KeyId key = 0;
  std::uint32_t version = 0;
  DWORD index = 0;
  std::string fold;      // subkeys: the fold of the one at `index`
  std::int64_t seq = 0;  // values: the seq of the one at `index`
  // False until a row has been found, and again after a walk runs past the end; `index`, `fold`
  // and `seq` mean nothing then.
  bool valid = false;
};

// Takes over the connection; the destructor closes it.
HiveDb::HiveDb(sqlite3* db) : db_(db), serial_(NextSerial()), cursors_(kCursors) {}

HiveDb::~HiveDb() {
  // The statements go first: a connection closed with statements left stays half open until the
  // last of them is finalized.
  statements_.reset();
  sqlite3_close_v2(db_);
}

// Without a create flag a missing file is an error, not a new hive. NOMUTEX leaves out SQLite's
// own locking, so two threads must not use one HiveDb at the same time.
std::unique_ptr<HiveDb> HiveDb::Open(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, ChecksumVfsName());
  // Wrapped before the result is looked at, because SQLite usually hands out a connection even
  // when opening fails, and that one must be closed too.
  std::unique_ptr<HiveDb> db(new HiveDb(raw));
  if (rc != SQLITE_OK) throw DbError{rc};
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // With a write-ahead log, FULL syncs the log at each commit, so a finished commit outlasts a
  // power failure.
  Exec(raw, "PRAGMA synchronous = FULL");
  return db;
}

// The file must exist already, since no create flag is given, and must not hold these tables,
// since the schema's CREATE would fail.
void HiveDb::Create(const std::filesystem::path& path, const Hive& tree) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, ChecksumVfsName());
  std::unique_ptr<HiveDb> db(new HiveDb(raw));
  if (rc != SQLITE_OK) throw DbError{rc};
  sqlite3_extended_result_codes(raw, 1);
  int reserve = kPageChecksumBytes;
  // Must come before anything is written: the bytes reserved at the end of each page are settled
  // with the first page, and switching to WAL already writes it.
  Check(sqlite3_file_control(raw, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve));
  Exec(raw, "PRAGMA journal_mode = WAL");
  Exec(raw, "PRAGMA synchronous = FULL");
  db->Store(tree);
  // Everything into the database file, synced, and the WAL emptied; closing removes it.
  Statement checkpoint(raw, "PRAGMA wal_checkpoint(TRUNCATE)");
  // The first column is 0 when the checkpoint ran through and 1 when something blocked it; the
  // latter would leave part of the hive outside the main file.
  if (!checkpoint.Step() || checkpoint.Int(0) != 0) throw DbError{SQLITE_BUSY};
}

// Uses neither the checksum VFS nor a WAL, as there is no file; the data ends with the connection.
std::unique_ptr<HiveDb> HiveDb::InMemory(const Hive& tree) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<HiveDb> db(new HiveDb(raw));
  if (rc != SQLITE_OK) throw DbError{rc};
  sqlite3_extended_result_codes(raw, 1);
  db->Store(tree);
  return db;
}

void HiveDb::Store(const Hive& tree) {
  // Run directly, because the prepared BEGIN does not exist until the tables do. One transaction
  // covers schema and contents, so a half-written hive is not committed.
  Exec(db_, "BEGIN");
  Exec(db_, kSchema);
  Prepare();
  const Key& root = tree.Root();
  SetWritten(kRootKey, root.lastWrite);
  // A stack of its own instead of recursion. A key is written when it is popped, before its
  // subkeys are pushed, so parents come first; pushing in reverse keeps the subkeys in their
  // order.
  std::vector<const Key*> pending{&root};
  while (!pending.empty()) {
    const Key* key = pending.back();
    pending.pop_back();
    // The root has no parent and its row comes from the schema, so only its values are added.
    if (key->parent) {
      statements_->addSubkeyWithId.Bind(1, static_cast<std::int64_t>(key->id))
          .Bind(2, static_cast<std::int64_t>(key->parent->id));
      const std::string stored = StoredName(key->name), folded = FoldedName(key->name);
      statements_->addSubkeyWithId.BindText(3, stored).BindText(4, folded).Bind(5, key->lastWrite).Run();
    }
    for (const Value& value : key->values) SetValue(key->id, value.name, value.type, value.data);
    for (auto it = key->subkeys.rbegin(); it != key->subkeys.rend(); ++it) pending.push_back(it->get());
  }
  // Ids of keys the tree once had stay unused.
  statements_->keepIdsAbove.Bind(1, static_cast<std::int64_t>(tree.NextId()) - 1).Run();
  Commit();
}

void HiveDb::Prepare() {
  if (!statements_) statements_ = std::make_unique<Statements>(db_);
}

// False means that the database is damaged or not a hive of this format; other failures, such as a
// lock that stays taken, leave as DbError.
bool HiveDb::CheckSound() {
  Statement check(db_, "PRAGMA quick_check(1)");
  if (!check.Step() || check.Text(0) != "ok") return false;
  check.Reset();
  Statement id(db_, "PRAGMA application_id"), version(db_, "PRAGMA user_version");
  if (!id.Step() || id.Int(0) != kApplicationId || !version.Step() || version.Int(0) != kFormatVersion) return false;
  // These statements still stand on a row and would keep a read open, which would block the change
  // of journal mode below.
  id.Reset();
  version.Reset();
  try {
    Prepare();
  } catch (const DbError& error) {
    if (error.code == SQLITE_ERROR) return false;  // tables or columns missing
    throw;
  }
  // Parent answers nullopt for a root without a parent and for a missing row alike; Written tells
  // the two apart.
  if (Parent(kRootKey) != std::nullopt || !Written(kRootKey)) return false;
  Statement mode(db_, "PRAGMA journal_mode");
  if (mode.Step() && mode.Text(0) != "wal") {
    mode.Reset();
    Exec(db_, "PRAGMA journal_mode = WAL");
  }
  return true;
}

// A failure is ignored: what could not be moved stays in the WAL, where it is still part of the
// database.
void HiveDb::EmptyWal() noexcept { sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr); }

// IMMEDIATE takes the write lock at the start, so the wait for another writer happens here. A
// transaction that begins by reading can fail with SQLITE_BUSY at its first write, after work has
// been done.
void HiveDb::Begin(bool write) { (write ? statements_->beginWrite : statements_->begin).Run(); }

// The transaction opened here stays open until the caller ends it with Commit or Rollback.
void HiveDb::Snapshot() {
  if (!InTransaction()) statements_->begin.Run();
}

bool HiveDb::InTransaction() const { return !sqlite3_get_autocommit(db_); }

void HiveDb::Commit() {
  statements_->commit.Run();
  // The list is moved out before it is run, so an action may register another without disturbing
  // the loop. If the commit throws, the actions stay waiting until a later Commit or a Rollback.
  auto actions = std::move(afterCommit_);
  afterCommit_.clear();
  for (const auto& action : actions) action();
}

void HiveDb::AfterCommit(std::function<void()> action) { afterCommit_.push_back(std::move(action)); }

void HiveDb::Rollback() noexcept {
  afterCommit_.clear();
  // An exception may have left a statement on a row, where it could not be bound again; this frees
  // every statement of the connection, not only the shared ones.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) sqlite3_reset(s);
  // After some errors, a full disk for one, SQLite has already ended the transaction itself.
  if (!InTransaction()) return;
  try {
    statements_->rollback.Run();
  } catch (const DbError&) {
    // SQLite rolls back by itself what it cannot finish.
  }
}

std::uint32_t HiveDb::Version() {
  // A transaction sees the database once it has read from it: this read makes sure of that.
  if (InTransaction()) {
    statements_->dataVersion.Step();
    statements_->dataVersion.Reset();
  }
  unsigned version = 0;
  Check(sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version));
  return version;
}

// Pages times page size, so 100 pages of 4096 bytes are 409600; the WAL file's own size is not
// added.
std::uint64_t HiveDb::SizeBytes() {
  std::int64_t pages = 0, size = 0;
  if (statements_->pageCount.Step()) pages = statements_->pageCount.Int(0);
  statements_->pageCount.Reset();
  if (statements_->pageSize.Step()) size = statements_->pageSize.Int(0);
  statements_->pageSize.Reset();
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

// Nullopt means that there is no such key. The early return needs no Reset, since Step has done
// it; the same holds for the lookups below.
std::optional<std::int64_t> HiveDb::Written(KeyId id) {
  Statement& s = statements_->written;
  if (!s.Bind(1, static_cast<std::int64_t>(id)).Step()) return std::nullopt;
  const std::int64_t written = s.Int(0);
  s.Reset();
  return written;
}

std::optional<KeyId> HiveDb::FindSubkey(KeyId parent, std::u16string_view name) {
  Statement& s = statements_->findSubkey;
  const std::string folded = FoldedName(name);
  if (!s.Bind(1, static_cast<std::int64_t>(parent)).BindText(2, folded).Step()) return std::nullopt;
  const auto id = static_cast<KeyId>(s.Int(0));
  s.Reset();
  return id;
}

// A name whose fold the parent already has breaks the unique index and throws, so callers look it
// up first or handle the error.
KeyId HiveDb::AddSubkey(KeyId parent, std::u16string_view name, std::int64_t written) {
  const std::string stored = StoredName(name), folded = FoldedName(name);
  statements_->addSubkey.Bind(1, static_cast<std::int64_t>(parent)).BindText(2, stored).BindText(3, folded);
  statements_->addSubkey.Bind(4, written).Run();
  return static_cast<KeyId>(sqlite3_last_insert_rowid(db_));
}

void HiveDb::SetWritten(KeyId id, std::int64_t written) {
  statements_->setWritten.Bind(1, static_cast<std::int64_t>(id)).Bind(2, written).Run();
}

// Only this row changes, since subkeys and values refer to the key by id. A sibling with the same
// fold makes it throw.
void HiveDb::Rename(KeyId id, std::u16string_view name) {
  const std::string stored = StoredName(name), folded = FoldedName(name);
  statements_->rename.Bind(1, static_cast<std::int64_t>(id)).BindText(2, stored).BindText(3, folded).Run();
}

int HiveDb::Depth(KeyId id) {
  Statement& s = statements_->depth;
  const int depth = s.Bind(1, static_cast<std::int64_t>(id)).Step() ? static_cast<int>(s.Int(0)) : 0;
  s.Reset();
  return depth;
}

std::optional<KeyId> HiveDb::Parent(KeyId id) {
  Statement& s = statements_->parent;
  if (!s.Bind(1, static_cast<std::int64_t>(id)).Step()) return std::nullopt;
  const std::optional<KeyId> parent = s.IsNull(0) ? std::nullopt : std::optional<KeyId>(s.Int(0));
  s.Reset();
  return parent;
}

bool HiveDb::HasSubkeys(KeyId id) {
  Statement& s = statements_->hasSubkeys;
  const bool has = s.Bind(1, static_cast<std::int64_t>(id)).Step();
  s.Reset();
  return has;
}

void HiveDb::ClearKey(KeyId id) {
  // The subtree's statements build temporary tables even when nothing is below: a key without
  // subkeys (a spooler job) skips them.
  if (HasSubkeys(id)) {
    // Values go before keys: the subtree is found through the keys, and once these are gone their
    // values could not be reached. Neither statement covers `id` itself, whose values are deleted
    // last.
    statements_->deleteValuesBelow.Bind(1, static_cast<std::int64_t>(id)).Run();
    statements_->deleteKeysBelow.Bind(1, static_cast<std::int64_t>(id)).Run();
  }
  DeleteValues(id);
}

// Up to four statements, so only a surrounding transaction makes the removal one change.
void HiveDb::RemoveKey(KeyId id) {
  ClearKey(id);
  statements_->deleteKey.Bind(1, static_cast<std::int64_t>(id)).Run();
}

HiveDb::Cursor& HiveDb::CursorFor(bool values, KeyId key, DWORD index) {
  // Holds one state of the database for the walk, so that the position and the version read next
  // belong together.
  Snapshot();
  const std::uint32_t version = Version();
  for (Cursor& cursor : cursors_)
    if (cursor.valid && cursor.values == values && cursor.key == key) {
      if (cursor.version != version || (cursor.index != index && cursor.index + 1 != index)) cursor.valid = false;
      return cursor;
    }
  Cursor& cursor = cursors_[nextCursor_++ % cursors_.size()];
  cursor = Cursor();
  cursor.values = values;
  cursor.key = key;
  cursor.version = version;
  return cursor;
}

// Returns the statement standing on the row, which the caller must reset after reading, or null
// past the end. When the cursor stands at 4, index 5 asks for the first row after its seq or fold;
// a jump to 7 makes SQLite pass over seven rows, which for a whole walk would add up to quadratic
// work.
Statement* HiveDb::StepTo(bool values, KeyId key, DWORD index) {
  Cursor& cursor = CursorFor(values, key, index);
  Statement* s = values ? &statements_->valueAt : &statements_->subkeyAt;
  if (cursor.valid && cursor.index + 1 == index) {
    s = values ? &statements_->valueAfter : &statements_->subkeyAfter;
    s->Bind(1, static_cast<std::int64_t>(key));
    if (values)
      s->Bind(2, cursor.seq);
    else
      s->BindText(2, cursor.fold);
  } else {
    s->Bind(1, static_cast<std::int64_t>(key)).Bind(2, index);
  }
  if (!s->Step()) {
    cursor.valid = false;
    return nullptr;
  }
  // The fold being replaced is still bound to the statement, so it must not be stepped again
  // before its reset.
  if (values)
    cursor.seq = s->Int(0);
  else
    cursor.fold = s->Text(0);
  cursor.index = index;
  cursor.valid = true;
  return s;
}

std::optional<SubkeyEntry> HiveDb::SubkeyAt(KeyId parent, DWORD index) {
  Statement* s = StepTo(false, parent, index);
  if (!s) return std::nullopt;
  // Everything is copied out before the reset, which ends the views into the row.
  SubkeyEntry entry{static_cast<KeyId>(s->Int(1)), NameFromStore(s->Text(2)), s->Int(3)};
  s->Reset();
  return entry;
}

std::optional<Value> HiveDb::ValueAt(KeyId key, DWORD index) {
  Statement* s = StepTo(true, key, index);
  if (!s) return std::nullopt;
  Value value{NameFromStore(s->Text(1)), static_cast<DWORD>(s->Int(2)), std::string(s->Blob(3))};
  s->Reset();
  return value;
}

// The query sets no order, so the names need not come as SubkeyAt enumerates them.
std::vector<std::u16string> HiveDb::SubkeyNames(KeyId parent) {
  std::vector<std::u16string> names;
  Statement& s = statements_->subkeyNames;
  s.Bind(1, static_cast<std::int64_t>(parent));
  while (s.Step()) names.push_back(NameFromStore(s.Text(0)));
  return names;
}

bool HiveDb::FindValue(KeyId key, std::u16string_view name, DWORD& type, std::string& data) {
  Statement& s = statements_->findValue;
  // The fold of the name, in a buffer kept by the thread: a query of a long name allocates nothing.
  thread_local std::string folded;
  FoldName(name, folded);
  if (!s.Bind(1, static_cast<std::int64_t>(key)).BindText(2, folded).Step()) return false;
  type = static_cast<DWORD>(s.Int(0));
  // Copies into the caller's string and so reuses its memory. When the value is missing, `type`
  // and `data` keep what they held.
  data.assign(s.Blob(1));
  s.Reset();
  return true;
}

// Setting "PATH" where "Path" exists replaces type and data, and the value is still listed as
// "Path" in its old place.
void HiveDb::SetValue(KeyId key, std::u16string_view name, DWORD type, std::string_view data) {
  const std::string stored = StoredName(name), folded = FoldedName(name);
  Statement& s = statements_->setValue;
  s.Bind(1, static_cast<std::int64_t>(key)).BindText(2, folded).BindText(3, stored).Bind(4, type).BindBlob(5, data);
  s.Run();
}

bool HiveDb::DeleteValue(KeyId key, std::u16string_view name) {
  const std::string folded = FoldedName(name);
  statements_->deleteValue.Bind(1, static_cast<std::int64_t>(key)).BindText(2, folded).Run();
  // The fold is unique within the key, so the count is 1 or 0.
  return sqlite3_changes(db_) > 0;
}

void HiveDb::DeleteValues(KeyId key) { statements_->deleteValues.Bind(1, static_cast<std::int64_t>(key)).Run(); }

// Names are counted in UTF-16 units and data in bytes: "Path" with ten bytes of data gives 4 and
// 10.
std::vector<std::pair<std::size_t, std::size_t>> HiveDb::ValueSizes(KeyId key) {
  std::vector<std::pair<std::size_t, std::size_t>> sizes;
  Statement& s = statements_->valueSizes;
  s.Bind(1, static_cast<std::int64_t>(key));
  while (s.Step()) sizes.emplace_back(NameFromStore(s.Text(0)).size(), static_cast<std::size_t>(s.Int(1)));
  return sizes;
}

// The first keys read look up `top` as their parent, so the tree must already hold a key of that
// id. On damage it throws and leaves in the tree what was added so far.
void HiveDb::Load(KeyId top, Hive& tree, Key& at) {
  Statement& keys = statements_->keysBelow;
  keys.Bind(1, static_cast<std::int64_t>(top));
  while (keys.Step()) {
    Key* parent = tree.Find(static_cast<KeyId>(keys.Int(1)));
    // A key whose parent is missing or deeper than the limit, or a second one of a name, is
    // damage: the hive answers as damaged.
    if (!parent || parent->depth >= kMaxDepth ||
        !tree.AddSubkeyWithId(*parent, static_cast<KeyId>(keys.Int(0)), NameFromStore(keys.Text(2)), keys.Int(3))) {
      // The shared statement stands on a row here and would refuse its next binding without this.
      keys.Reset();
      throw DbError{SQLITE_CORRUPT};
    }
  }
  // A second query: only inside one transaction do both see the same state of the database.
  Statement& values = statements_->valuesFrom;
  values.Bind(1, static_cast<std::int64_t>(top));
  while (values.Step()) {
    const auto id = static_cast<KeyId>(values.Int(0));
    Key* key = id == top ? &at : tree.Find(id);
    // The key may be absent from the tree, for instance when it was added between the two queries.
    if (!key) continue;
    // Rows come in seq order and are appended, which keeps the order of enumeration; values the
    // key already had stay in front.
    key->values.push_back(
        {NameFromStore(values.Text(1)), static_cast<DWORD>(values.Int(2)), std::string(values.Blob(3))});
  }
}

}  // namespace platform::registry
