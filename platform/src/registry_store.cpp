#include "registry_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "account_sid.h"
#include "platform/account.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "registry_vfs.h"
#include "root_folders.h"
#include "unique_fd.h"

namespace fs = std::filesystem;

namespace platform::registry {
namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::size_t kReserveOffset = 20;  // of the database header: bytes reserved at the end of each page

// A file of the hive that cannot be opened: this user may not, or it is a link, which is never
// followed.
LONG ErrorFromErrno(int error, LONG otherwise) {
  return error == EACCES || error == EPERM || error == ELOOP ? static_cast<LONG>(ERROR_ACCESS_DENIED) : otherwise;
}

// A SID this store names a user hive with: the prefix and a uid without leading zeros. The local
// system account's hive is listed only to a process of that account.
bool IsUserSid(std::string_view name) {
  if (!name.starts_with(kUserSidPrefix)) return false;
  const std::string_view digits = name.substr(kUserSidPrefix.size());
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0') ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::stoull(std::string(digits)) <= 0xFFFFFFFFull;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return SameInode(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

constexpr std::string_view kRegistryFolder = "registry";

fs::path RegistryFolder() { return FolderBelowRoot(kRegistryFolder); }

using Fd = UniqueFd;

// Opens a file of the hive without following a link and without waiting on a FIFO.
Fd OpenPlain(const fs::path& path, int flags = O_RDONLY) {
  return Fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600));
}

void SyncFolder(const fs::path& folder) {
  if (const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) ::fsync(dir.get());
}

LONG FromDbError(int code, Access access) {
  switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_BADDB;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
      return ERROR_OUTOFMEMORY;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
  }
  if (code == SQLITE_IOERR_DATA) return ERROR_BADDB;  // a page that fails its checksum
  return access == Access::Write ? ERROR_CANTWRITE : ERROR_CANTREAD;
}

class HiveFiles {
 public:
  HiveFiles(const fs::path& folder, std::string_view name)
      : folder_(folder),
        hive_(folder / (std::string(name) + ".hive")),
        hiveName_(std::string(name) + ".hive"),
        lock_(folder / (std::string(name) + ".lock")),
        userHive_(name != kMachineHive),
        mode_(userHive_ ? 0600 : 0644) {}

  const fs::path& Hive() const { return hive_; }
  const std::string& HiveName() const { return hiveName_; }
  fs::path Companion(std::string_view suffix) const { return hive_.string() + std::string(suffix); }

  // Opens (making the folder and the file when missing) and checks the lock file.
  LONG OpenLock(Fd& lock) const {
    lock = OpenPlain(lock_, O_RDWR);
    if (!lock && errno == ENOENT) {
      if (::mkdir(folder_.c_str(), 0700) != 0 && errno == ENOENT) {
        Root();  // the platform root went away: it is made again
        ::mkdir(folder_.c_str(), 0700);
      }
      lock = OpenPlain(lock_, O_RDWR | O_CREAT);
      if (lock) GiveToHiveOwner(lock.get());
    }
    if (!lock) return ErrorFromErrno(errno, ERROR_CANTOPEN);
    struct stat st {};
    if (::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
  }

  // The hive's -wal and -shm files, where they exist: regular files, a user hive's of mode 0600.
  LONG CheckCompanions() const {
    for (const char* suffix : {"-wal", "-shm"}) {
      const Fd fd = OpenPlain(Companion(suffix));
      if (!fd) {
        if (errno == ENOENT) continue;
        return ErrorFromErrno(errno, ERROR_CANTOPEN);
      }
      if (const LONG error = CheckPlainFile(fd.get())) return error;
    }
    return ERROR_SUCCESS;
  }

  // A regular file, a user hive's file of mode 0600 whatever it was.
  LONG CheckPlainFile(int fd) const {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ErrorFromErrno(errno, ERROR_CANTREAD);
    if (!S_ISREG(st.st_mode)) return ERROR_BADDB;
    if (userHive_ && (st.st_mode & 07777) != mode_ && ::fchmod(fd, mode_) != 0) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
  }

  // Makes the hive file holding `tree` (a new empty hive, or a converted one), owned as `owner`
  // says when root makes it for a user. The file appears whole or not at all.
  LONG Make(const registry::Hive& tree, const struct stat* owner) const {
    const fs::path temp = Companion(".new");
    for (const char* leftover : {"", "-wal", "-shm", "-journal"}) ::unlink((temp.string() + leftover).c_str());
    {
      const Fd fd = OpenPlain(temp, O_RDWR | O_CREAT | O_EXCL);
      if (!fd) return ErrorFromErrno(errno, ERROR_CANTWRITE);
      if (::fchmod(fd.get(), mode_) != 0) return ErrorFromErrno(errno, ERROR_CANTWRITE);
      GiveTo(fd.get(), owner);
    }
    try {
      HiveDb::Create(temp, tree);
    } catch (const DbError& error) {
      ::unlink(temp.c_str());
      return FromDbError(error.code, Access::Write);
    } catch (const std::bad_alloc&) {
      ::unlink(temp.c_str());
      return ERROR_OUTOFMEMORY;
    }
    // A WAL and shared memory beside no database (or beside a file of format 1) are nobody's: the
    // new database must not take them for its own.
    for (const char* suffix : {"-wal", "-shm"}) ::unlink(Companion(suffix).c_str());
    if (::rename(temp.c_str(), hive_.c_str()) != 0) {
      const int error = errno;
      ::unlink(temp.c_str());
      return ErrorFromErrno(error, ERROR_CANTWRITE);
    }
    SyncFolder(folder_);
    return ERROR_SUCCESS;
  }

  // Converts a hive file of format 1 (open as `fd`) into a database, keeping the old file's bytes
  // as <name>.hive.v1. ERROR_BADDB when the old file is not sound; it is then left as it is.
  LONG Convert(int fd) const {
    struct stat old {};
    if (::fstat(fd, &old) != 0) return ErrorFromErrno(errno, ERROR_CANTREAD);
    if (static_cast<std::size_t>(old.st_size) > kMaxHiveBytes) return ERROR_BADDB;
    std::string bytes(static_cast<std::size_t>(old.st_size), '\0');
    if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return ERROR_CANTREAD;
    const auto tree = registry::Hive::Parse(bytes);
    if (!tree) return ERROR_BADDB;
    const fs::path kept = Companion(".v1");
    ::unlink(kept.c_str());
    if (const auto error = WriteFileAtomically(kept, bytes, {.mode = mode_}))
      return ErrorFromErrno(error.value(), ERROR_CANTWRITE);
    if (const Fd copy = OpenPlain(kept); copy) GiveTo(copy.get(), &old);
    return Make(*tree, &old);
  }

 private:
  // Root reaching into another user's hive must not leave files that user cannot open.
  static void GiveTo(int fd, const struct stat* owner) {
    if (owner && ::geteuid() == 0 && owner->st_uid != 0 && ::fchown(fd, owner->st_uid, owner->st_gid) != 0) {
      // The file stays root's; the user then gets ERROR_ACCESS_DENIED, which says what happened.
    }
  }

  void GiveToHiveOwner(int fd) const {
    struct stat hive {};
    if (::stat(hive_.c_str(), &hive) == 0) GiveTo(fd, &hive);
  }

  fs::path folder_, hive_;
  std::string hiveName_;
  fs::path lock_;
  bool userHive_;
  unsigned mode_;
};

// One hive as this process holds it.
struct OpenHive {
  OpenHive(const fs::path& folder, std::string_view name) : files(folder, name) {}
  HiveFiles files;
  Fd lock;  // <name>.lock, open while the hive is
  // The hive file as found, open as long as the database is (closing another descriptor of it
  // would drop SQLite's locks on it), or kept when damaged, so that its inode is not handed on.
  Fd file;
  struct stat seen {};         // `file` as found
  std::unique_ptr<HiveDb> db;  // null with `file` open: damaged
  int watch = -1;              // the watch on `file` (-1: none; it is looked at on every call)
  bool inPlace = false;        // `file` was found in place, and its watch has told of nothing since
};

struct Cache {
  Cache() {
    ::pthread_atfork(nullptr, nullptr, [] { TheCache().forked = true; });
  }
  static Cache& TheCache() {
    static Cache cache;
    return cache;
  }

  std::mutex mutex;
  bool forked = false;  // this is a child process of the one that opened the hives
  // The registry folder the hives below belong to, as last walked from the root `root`: its path,
  // and the folder open.
  fs::path folder;
  Fd folderFd;
  fs::path root;
  std::map<std::string, OpenHive, std::less<>> hives;
  std::unique_ptr<HiveDb> empty;  // what a read of a hive without a file sees
  // Tells of every change to the names of the hive files held open (a link made or removed, a
  // rename), so that a call on a hive known to be in place need not look at its file: an inotify
  // instance, closed where none can be had (every call then looks).
  Fd watcher;
  bool watcherTried = false;
};

// A child process must not use the connections of its parent: SQLite's locks belong to the
// parent, and the lock file's open file would be shared with it. They are left alone.
void LeaveToParent(Cache& cache) {
  static std::vector<std::unique_ptr<HiveDb>> parents;
  for (auto& [name, hive] : cache.hives)
    if (hive.db) parents.push_back(std::move(hive.db));
  if (cache.empty) parents.push_back(std::move(cache.empty));
  cache.hives.clear();
  cache.folderFd = Fd();
  // The watches are the parent's too: they are left as they are, and the child watches anew.
  cache.watcher = Fd();
  cache.watcherTried = false;
  cache.forked = false;
}

// Watches the hive's open file for a change of its names. The file is named through its
// descriptor, so the watch is on the file held, whatever is at the hive's name by now.
void Watch(Cache& cache, OpenHive& hive) {
  hive.inPlace = false;
  if (!cache.watcherTried) {
    cache.watcherTried = true;
    cache.watcher = Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  }
  if (!cache.watcher || !hive.file) return;
  const std::string held = "/proc/self/fd/" + std::to_string(hive.file.get());
  hive.watch = ::inotify_add_watch(cache.watcher.get(), held.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
}

// Ends the hive's watch, unless another hive name holds the same file.
void Unwatch(Cache& cache, OpenHive& hive) {
  hive.inPlace = false;
  const int watch = std::exchange(hive.watch, -1);
  if (watch < 0) return;
  for (const auto& [name, other] : cache.hives)
    if (other.watch == watch) return;
  ::inotify_rm_watch(cache.watcher.get(), watch);
}

// Whether a watch told of anything since the last call: every hive is then looked at again, and a
// watch that ended (its file was freed, or the watch removed) is one no more.
bool WatchesReported(Cache& cache) {
  if (!cache.watcher) return false;  // no hive is then known to be in place
  // Where the watcher cannot be asked, it counts as having told of something.
  int pending = 0;
  if (::ioctl(cache.watcher.get(), FIONREAD, &pending) == 0 && pending <= 0) return false;
  for (auto& [name, hive] : cache.hives) hive.inPlace = false;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = ::read(cache.watcher.get(), events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->mask & IN_IGNORED)
        for (auto& [name, hive] : cache.hives)
          if (hive.watch == event->wd) hive.watch = -1;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return true;
}

// Walks from the root to the registry folder again (without following a link, refusing one) and
// keeps it open. The hives held are dropped when the root moved; answers whether they were. (A
// hive of a folder made again in the same place is closed when its file is found gone.)
bool WalkToFolder(Cache& cache) {
  fs::path root = Root();
  Fd folder = OpenFolderBelow(root, kRegistryFolder);
  const bool moved = root.native() != cache.root.native();
  if (moved) {
    for (auto& [name, hive] : cache.hives)
      if (hive.watch >= 0) ::inotify_rm_watch(cache.watcher.get(), hive.watch);
    cache.hives.clear();
  }
  cache.folder = root / kRegistryFolder;
  cache.folderFd = std::move(folder);
  cache.root = std::move(root);
  return moved;
}

// Whether the root configured is another than the registry folder was walked from. (A change of
// the effective user needs no walk of its own: what it may open is checked when a hive is looked
// up by name, which walks again.)
bool RootChanged(const Cache& cache) { return !cache.folderFd || !IsRootPath(cache.root); }

enum class Opened { kOpen, kMissing };

// Opens the hive file, making it (for a write) or converting it first where needed. Called with
// the lock file's exclusive lock held.
LONG OpenUnderLock(OpenHive& hive, Access access, Opened& opened) {
  const HiveFiles& files = hive.files;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Fd fd = OpenPlain(files.Hive());
    if (!fd) {
      if (errno != ENOENT) return ErrorFromErrno(errno, ERROR_CANTOPEN);
      opened = Opened::kMissing;
      if (access == Access::Read) return ERROR_SUCCESS;
      if (const LONG error = files.Make(registry::Hive(), nullptr)) return error;
      continue;
    }
    if (::fstat(fd.get(), &hive.seen) != 0) return ErrorFromErrno(errno, ERROR_CANTREAD);
    const auto damaged = [&] {
      hive.file = std::move(fd);
      return static_cast<LONG>(ERROR_BADDB);
    };
    if (const LONG error = files.CheckPlainFile(fd.get())) return error == ERROR_BADDB ? damaged() : error;
    char head[100] = {};
    const ssize_t got = ::pread(fd.get(), head, sizeof head, 0);
    const std::string_view header(head, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (header.starts_with(kFormat1Magic)) {
      const LONG error = files.Convert(fd.get());
      if (error == ERROR_BADDB) return damaged();
      if (error) return error;
      continue;
    }
    if (header.size() < sizeof head || !header.starts_with(kSqliteMagic) ||
        header[kReserveOffset] != kPageChecksumBytes)
      return damaged();
    if (const LONG error = files.CheckCompanions()) return error;
    try {
      auto db = HiveDb::Open(files.Hive());
      db->SetFileId(static_cast<std::uint64_t>(hive.seen.st_dev) << 40 ^ static_cast<std::uint64_t>(hive.seen.st_ino));
      if (!db->CheckSound()) return damaged();
      hive.db = std::move(db);
      hive.file = std::move(fd);
    } catch (const DbError& error) {
      const LONG answer = FromDbError(error.code, Access::Read);
      return answer == ERROR_BADDB ? damaged() : answer;
    }
    opened = Opened::kOpen;
    return ERROR_SUCCESS;
  }
  return ERROR_CANTOPEN;
}

// The hive file's status, looked up by its name in the registry folder kept open.
int StatHive(const Cache& cache, const HiveFiles& files, struct stat& now) {
  return ::fstatat(cache.folderFd.get(), files.HiveName().c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Closes the hive's database, whose file is gone or was replaced, then the file.
void Close(OpenHive& hive) {
  if (hive.db) hive.db->EmptyWal();
  hive.db.reset();
  hive.file = Fd();
}

// Whether the file the hive holds open is still the one at the hive's name. A file put in its
// place by a rename, or removed, has no name left; one that has another name besides is looked up.
bool StillInPlace(const Cache& cache, const OpenHive& hive, struct stat& now) {
  if (::fstat(hive.file.get(), &now) != 0 || now.st_nlink == 0) return false;
  struct stat named {};
  return now.st_nlink == 1 || (StatHive(cache, hive.files, named) == 0 && SameInode(named, now));
}

// StillInPlace without a look at the file while the watches told of nothing since it was last found
// in place.
bool InPlace(Cache& cache, OpenHive& hive) {
  if (!WatchesReported(cache) && hive.inPlace) return true;
  struct stat now {};
  const bool inPlace = StillInPlace(cache, hive, now);
  hive.inPlace = inPlace && hive.watch >= 0;
  return inPlace;
}

// Makes `hive` match the file: the database open, or `opened` kMissing when there is no file.
LONG Refresh(Cache& cache, OpenHive& hive, Access access, Opened& opened) {
  const HiveFiles& files = hive.files;
  struct stat now {};
  if (hive.file) {
    if (StillInPlace(cache, hive, now)) {
      if (hive.db) {
        opened = Opened::kOpen;
        return ERROR_SUCCESS;
      }
      if (SameFile(now, hive.seen)) return ERROR_BADDB;
    }
  } else if (const int error = StatHive(cache, files, now)) {
    if (error != ENOENT) return ErrorFromErrno(error, ERROR_CANTREAD);
    opened = Opened::kMissing;
    if (access == Access::Read) return ERROR_SUCCESS;
  }
  Unwatch(cache, hive);
  Close(hive);
  if (!hive.lock) {
    if (const LONG error = files.OpenLock(hive.lock)) {
      hive.lock = Fd();
      return error;
    }
  }
  while (::flock(hive.lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return ERROR_CANTOPEN;
  const LONG error = OpenUnderLock(hive, access, opened);
  ::flock(hive.lock.get(), LOCK_UN);
  if (hive.file) Watch(cache, hive);
  return error;
}

// After damage was found in an open hive: the database closed, the file kept as it is now.
void MarkDamaged(OpenHive& hive) {
  hive.db.reset();
  if (::fstat(hive.file.get(), &hive.seen) != 0) hive.file = Fd();
}

// Runs `step` in a transaction of `db`; `damaged` tells whether SQLite found damage.
LONG Run(HiveDb& db, Access access, const HiveStep& step, bool& damaged) {
  damaged = false;
  try {
    const bool write = access == Access::Write;
    if (write) db.Begin(true);
    const std::uint64_t before = write ? db.SizeBytes() : 0;
    LONG result = step(db);
    // A change may not make the file grow beyond the cap (one that shrinks it always may).
    if (result == ERROR_SUCCESS && write) {
      const std::uint64_t after = db.SizeBytes();
      if (after > kMaxHiveBytes && after > before) result = ERROR_OUTOFMEMORY;
    }
    if (result != ERROR_SUCCESS) {
      db.Rollback();
      return result;
    }
    if (db.InTransaction()) db.Commit();
    return ERROR_SUCCESS;
  } catch (const DbError& error) {
    db.Rollback();
    const LONG answer = FromDbError(error.code, access);
    damaged = answer == ERROR_BADDB;
    return answer;
  } catch (const std::bad_alloc&) {
    db.Rollback();
    return ERROR_OUTOFMEMORY;
  } catch (const fs::filesystem_error& error) {
    // A step's own place below the root (a store's folder) was refused.
    db.Rollback();
    return static_cast<LONG>(AnswerRefusal(error));
  }
}

OpenHive& HiveNamed(Cache& cache, std::string_view name) {
  auto found = cache.hives.find(name);
  if (found == cache.hives.end()) found = cache.hives.try_emplace(std::string(name), cache.folder, name).first;
  return found->second;
}

// One call on the hive `name`, under the cache's lock. A hive whose database is open and whose
// file is still in place is used as it is: its folder is not looked up by name, so a link planted
// on the way to it since it was opened is never followed. Anything else looks its files up by
// name, after the folder was walked again (refusing such a link).
LONG WithHiveIn(Cache& cache, std::string_view name, Access access, const HiveStep& step) {
  OpenHive* held = &HiveNamed(cache, name);
  Opened opened = Opened::kOpen;
  if (!held->db || !InPlace(cache, *held)) {
    if (WalkToFolder(cache)) held = &HiveNamed(cache, name);
    if (const LONG error = Refresh(cache, *held, access, opened)) return error;
  }
  OpenHive& hive = *held;
  bool damaged = false;
  if (opened == Opened::kMissing) {
    if (!cache.empty) {
      try {
        cache.empty = HiveDb::InMemory(registry::Hive());
      } catch (const DbError& error) {
        return FromDbError(error.code, access);
      }
    }
    return Run(*cache.empty, Access::Read, step, damaged);
  }
  const bool write = access == Access::Write;
  while (write && ::flock(hive.lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return ERROR_CANTWRITE;
  const LONG result = Run(*hive.db, access, step, damaged);
  if (write) ::flock(hive.lock.get(), LOCK_UN);
  if (damaged) MarkDamaged(hive);
  return result;
}

}  // namespace

std::string CurrentUserSid() { return CurrentAccountSid(); }

std::vector<std::string> UserHives() {
  std::vector<std::string> sids{CurrentUserSid()};
  fs::path folder;
  try {
    folder = RegistryFolder();
  } catch (const fs::filesystem_error& refused) {
    AnswerRefusal(refused);
    return sids;
  }
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path& path = entry.path();
    std::string stem = path.stem().string();
    if (path.extension() == ".hive" && IsUserSid(stem) && stem != sids.front()) sids.push_back(std::move(stem));
  }
  std::sort(sids.begin(), sids.end());
  return sids;
}

LONG WithHive(std::string_view name, Access access, const HiveStep& step) {
  Cache& cache = Cache::TheCache();
  std::lock_guard guard(cache.mutex);
  if (cache.forked) LeaveToParent(cache);
  try {
    if (RootChanged(cache)) WalkToFolder(cache);
    return WithHiveIn(cache, name, access, step);
  } catch (const fs::filesystem_error& error) {
    return static_cast<LONG>(AnswerRefusal(error));
  }
}

}  // namespace platform::registry
