/*
 * Changes files and folders for a run and writes down how to undo them, each record reaching disk
 * before its change. Record appends to the journal and then to records_, the copy in memory that
 * Rollback and Commit replay; RecoverInterruptedRun replays the parsed text of a journal left on
 * disk instead. The Before methods only record, so the caller makes the registry change after one
 * returns true. The journal is created exclusively, so a leftover one has to be recovered before a
 * new run can record. It is removed only after the replay, so that an interrupted replay can be
 * repeated.
 */
#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "journal_replay.h"
#include "platform/atomic_file.h"
#include "platform/text.h"
#include "product_files.h"

namespace msiexec {
namespace {

namespace fs = std::filesystem;

// write may take fewer bytes than asked, so the rest is sent again; a return of 0 counts as
// failure, or the loop could spin.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool CopyAll(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
  }
}

// Opens a regular file to read, without waiting on a FIFO or a device in its place; -1 otherwise.
int OpenRegular(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A new or renamed entry is sure to survive a power loss only once its folder is flushed. Failures
// are ignored. A bare file name has an empty parent, hence the ".".
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// What lies at `path`: 0 nothing, 1 a regular file, -1 anything else or an error.
int FileAt(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
  return S_ISREG(st.st_mode) ? 1 : -1;
}

std::string RunId() {
  std::random_device random;
  char id[17];
  std::snprintf(id, sizeof id, "%08x%08x", random(), random());
  return id;
}

void RemoveJournal(const fs::path& file) {
  ::unlink(file.c_str());
  SyncFolder(file.parent_path());
}

}  // namespace

fs::path JournalPath() { return InstallerFolder() / "InProgress.journal"; }

Journal::Journal(fs::path file, Log& log) : file_(std::move(file)), log_(log), run_(RunId()) {
  if (const char* step = std::getenv("SUITE_MSIEXEC_KILL_AT_STEP")) killAt_ = step;
}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

bool Journal::Record(RecordKind kind, std::vector<std::string> fields) {
  if (fd_ < 0) {
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0 || !WriteAll(fd_, FormatRecord({RecordKind::Run, {run_}}))) return false;
    SyncFolder(file_.parent_path());
  }
  JournalRecord record{kind, std::move(fields)};
  // Only a flushed record enters records_. On false the caller must not make the change, since a
  // rollback would not know of it.
  if (!WriteAll(fd_, FormatRecord(record)) || ::fdatasync(fd_) != 0) return false;
  records_.push_back(std::move(record));
  ++steps_;
  if (!killAt_.empty() && (killAt_ == std::to_string(steps_) || (killAt_ == "commit" && kind == RecordKind::Commit)))
    std::raise(SIGKILL);
  return true;
}

// The counter keeps the names of a run distinct: replacing an existing a.dll as the first change
// uses .msi-<run>-0.old for the old file and .msi-<run>-1.new for the new one.
fs::path Journal::Sibling(const fs::path& path, std::string_view suffix) {
  return path.parent_path() / (".msi-" + run_ + "-" + std::to_string(next_++) + std::string(suffix));
}

// Climbs to the nearest existing ancestor, then makes the missing levels from the top down. With
// only /a present, /a/b/c collects /a/b/c and /a/b, and /a/b is made first.
bool Journal::MakeFolders(const fs::path& folder, std::vector<std::string>& made) {
  fs::path path = folder.lexically_normal();
  // With a trailing slash the climb would list one folder twice, as "/a/b/" and "/a/b", and the
  // second mkdir would fail.
  if (!path.has_filename() && path.has_parent_path()) path = path.parent_path();
  std::vector<fs::path> missing;
  for (; path.has_relative_path(); path = path.parent_path()) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) break;
    if (errno != ENOENT) return false;
    missing.push_back(path);
  }
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    if (!Record(RecordKind::Folder, {level->string()})) return false;
    touched_.insert(level->parent_path());
    if (::mkdir(level->c_str(), 0755) != 0) return false;
    made.push_back(level->string());
  }
  return true;
}

// The old file is set aside before the new one is recorded, so a rollback in reverse order removes
// the new file and then renames the old one back. A failure after that step leaves the old file
// aside until Rollback.
bool Journal::Put(const fs::path& target, unsigned mode, const std::function<bool(int)>& fill) {
  if (!SetAside(target)) return false;
  const fs::path temp = Sibling(target, ".new");
  if (!Record(RecordKind::New, {target.string(), temp.string()})) return false;
  touched_.insert(target.parent_path());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Contents and mode are flushed before the rename, so that the target name does not lead to a
  // half-written file after a power loss. fchmod sets the mode regardless of the umask.
  const bool written = fill(fd) && ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (written && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool Journal::PutFile(const fs::path& target, std::string_view bytes, unsigned mode) {
  return Put(target, mode, [&](int fd) { return WriteAll(fd, bytes); });
}

bool Journal::PutCopy(const fs::path& target, const fs::path& source, unsigned mode) {
  // Opened before Put moves anything: a source that cannot be opened fails with the target
  // untouched, and a source that is the target itself stays readable through the descriptor once
  // renamed.
  const int from = OpenRegular(source);
  if (from < 0) return false;
  const bool put = Put(target, mode, [&](int fd) { return CopyAll(from, fd); });
  ::close(from);
  return put;
}

bool Journal::SetAside(const fs::path& path) {
  const int at = FileAt(path);
  if (at <= 0) return at == 0;
  const fs::path aside = Sibling(path, ".old");
  if (!Record(RecordKind::Aside, {path.string(), aside.string()})) return false;
  touched_.insert(path.parent_path());
  return ::rename(path.c_str(), aside.c_str()) == 0;
}

bool Journal::KeepCopy(const fs::path& path) {
  const int at = FileAt(path);
  if (at < 0) return false;
  if (at == 0) return Record(RecordKind::New, {path.string(), {}});
  const fs::path aside = Sibling(path, ".old");
  // The copy gets its final name only when whole and flushed, because a rollback takes whatever
  // lies under the aside name as complete.
  const std::string part = aside.string() + ".part";
  if (!Record(RecordKind::Copy, {path.string(), aside.string()})) return false;
  touched_.insert(path.parent_path());
  const int from = OpenRegular(path);
  const int to = from < 0 ? -1 : ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  const bool copied = to >= 0 && CopyAll(from, to) && ::fsync(to) == 0;
  if (from >= 0) ::close(from);
  if (to >= 0) ::close(to);
  return copied && ::rename(part.c_str(), aside.c_str()) == 0;
}

bool Journal::DropFolderAtCommit(const fs::path& folder) { return Record(RecordKind::DropFolder, {folder.string()}); }

bool Journal::BeforeValue(const RegistryPlace& place) {
  std::vector<std::string> fields = PlaceFields(place);
  LONG status = 0;
  const std::optional<RegistryData> old = ReadRegistryValue(place, &status);
  if (!old && status != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return false;  // what to put back is unknown
  const std::vector<std::string> data = old ? DataFields(*old) : std::vector<std::string>{"", ""};
  fields.insert(fields.end(), data.begin(), data.end());
  return Record(RecordKind::Value, std::move(fields));
}

bool Journal::BeforeKeyCreation(const RegistryPlace& key) {
  std::vector<std::string> fields = PlaceFields(key);
  fields.pop_back();
  return Record(RecordKind::Key, std::move(fields));
}

// Records the key without its values. Those come back only from value records made earlier, which
// the reverse replay reaches after the key exists again.
bool Journal::BeforeKeyRemoval(const RegistryPlace& key) {
  std::vector<std::string> fields = PlaceFields(key);
  fields.pop_back();
  return Record(RecordKind::KeyRemoval, std::move(fields));
}

bool Journal::BeforeKeyValues(const RegistryPlace& key) {
  std::vector<std::string> fields = PlaceFields(key);
  fields.pop_back();
  std::optional<KeyValues> values;
  if (!ReadKeyValues(key, values)) return false;
  fields.push_back(values ? "1" : "0");
  for (const auto& [name, data] : values.value_or(KeyValues{})) {
    fields.push_back(platform::WideToUtf8(name));
    const std::vector<std::string> typed = DataFields(data);
    fields.insert(fields.end(), typed.begin(), typed.end());
  }
  return Record(RecordKind::KeyValues, std::move(fields));
}

bool Journal::Rollback() {
  if (fd_ < 0 && records_.empty()) return true;
  if (!UndoRecords(records_, log_)) {
    log_.Line("Error: the rollback is not complete; the next run tries again");
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  records_.clear();
  RemoveJournal(file_);
  return true;
}

bool Journal::Commit() {
  if (fd_ < 0) return true;
  // The order matters. Changed folders are flushed first, so that a recorded success does not
  // outlive the renames it vouches for. Once the commit record is on disk, recovery only cleans
  // up, so the files set aside may be deleted after it but not before.
  for (const fs::path& folder : touched_) SyncFolder(folder);
  if (!Record(RecordKind::Commit, {})) return false;
  FinishRecords(records_);
  ::close(fd_);
  fd_ = -1;
  records_.clear();
  RemoveJournal(file_);
  return true;
}

bool RecoverInterruptedRun(const fs::path& file, Log& log) {
  std::string text;
  const std::error_code error = platform::ReadWholeFile(file, text);
  if (error == std::errc::no_such_file_or_directory) return true;
  if (error) {
    log.Line("Error: cannot read the journal of an interrupted run: " + error.message());
    return false;
  }
  const std::vector<JournalRecord> records = ParseJournal(text);
  // A commit line cut short by a crash has no line break, so ParseJournal drops it and the run is
  // rolled back.
  const bool committed = !records.empty() && records.back().kind == RecordKind::Commit;
  log.Line(committed ? "Finishing the clean-up of an interrupted run" : "Rolling back an interrupted run");
  if (committed) {
    FinishRecords(records);
  } else if (!UndoRecords(records, log)) {
    log.Line("Error: the rollback of the interrupted run is not complete");
    return false;
  }
  RemoveJournal(file);
  return true;
}

}  // namespace msiexec
