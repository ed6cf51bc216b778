#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform::registry {
namespace {

constexpr std::string_view kSidPrefix = "S-1-5-21-0-0-0-";

LONG ErrorFromErrno(int error, LONG otherwise) {
  return error == EACCES || error == EPERM ? static_cast<LONG>(ERROR_ACCESS_DENIED) : otherwise;
}

// A SID this store names a user hive with: the prefix and a uid without leading zeros.
bool IsUserSid(std::string_view name) {
  if (!name.starts_with(kSidPrefix)) return false;
  const std::string_view digits = name.substr(kSidPrefix.size());
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0') ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::stoull(std::string(digits)) <= 0xFFFFFFFFull;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

fs::path RegistryFolder() { return Root() / "registry"; }

// The hive's lock file, held for one call. Closing it releases the lock.
class HiveLock {
 public:
  HiveLock() = default;
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);
  }

  LONG Acquire(const fs::path& lockFile, const fs::path& hiveFile, Access access) {
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0 && errno == ENOENT) {
      // The first call on this hive, perhaps the first of the registry: make the folder too.
      ::mkdir(lockFile.parent_path().c_str(), 0700);
      fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd_ >= 0) GiveToHiveOwner(hiveFile);
    }
    if (fd_ < 0) return ErrorFromErrno(errno, ERROR_CANTOPEN);
    while (::flock(fd_, access == Access::Write ? LOCK_EX : LOCK_SH) != 0)
      if (errno != EINTR) return ERROR_CANTOPEN;
    return ERROR_SUCCESS;
  }

 private:
  // Root reaching into another user's hive must not leave a lock file that user cannot open.
  void GiveToHiveOwner(const fs::path& hiveFile) {
    struct stat hive {};
    if (::geteuid() == 0 && ::stat(hiveFile.c_str(), &hive) == 0 && hive.st_uid != 0 &&
        ::fchown(fd_, hive.st_uid, hive.st_gid) != 0) {
      // The lock stays root's; the user then gets ERROR_ACCESS_DENIED, which says what happened.
    }
  }

  int fd_ = -1;
};

// This process's copy of one hive.
struct CachedHive {
  CachedHive() = default;
  CachedHive(const CachedHive&) = delete;
  CachedHive& operator=(const CachedHive&) = delete;
  ~CachedHive() { Forget(); }

  void Forget() {
    if (pinned >= 0) ::close(pinned);
    pinned = -1;
    hive.reset();
    damaged = false;
  }

  // The file last read, kept open so that its inode number cannot be handed to a newer file:
  // the same inode, size and times then mean the same content.
  int pinned = -1;
  struct stat seen {};
  bool damaged = false;
  // Null: not read yet. With no pinned file: the hive file does not exist.
  std::unique_ptr<Hive> hive;
};

struct Cache {
  std::mutex mutex;
  fs::path folder;  // the registry folder the hives below belong to
  std::map<std::string, CachedHive, std::less<>> hives;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Makes `cached` match the file. Called with the hive's lock held.
LONG Refresh(CachedHive& cached, const fs::path& file) {
  struct stat now {};
  if (::stat(file.c_str(), &now) != 0) {
    if (errno != ENOENT) return ErrorFromErrno(errno, ERROR_CANTREAD);
    if (!cached.hive || cached.pinned >= 0) {
      cached.Forget();
      cached.hive = std::make_unique<Hive>();
    }
    return ERROR_SUCCESS;
  }
  if (cached.pinned >= 0 && SameFile(now, cached.seen)) return cached.damaged ? ERROR_BADDB : ERROR_SUCCESS;

  cached.Forget();
  // Only a writer that ignores the lock can replace the file between the read and the pinning;
  // then the read is repeated.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string bytes;
    const std::error_code error = ReadWholeFile(file, bytes, kMaxHiveBytes);
    const bool tooLarge = error == std::errc::file_too_large;
    if (error && !tooLarge) return ErrorFromErrno(error.value(), ERROR_CANTREAD);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat pinned {};
    if (fd < 0) return ErrorFromErrno(errno, ERROR_CANTREAD);
    if (::fstat(fd, &pinned) != 0 || !SameFile(pinned, now)) {
      ::close(fd);
      now = pinned;
      continue;
    }
    cached.pinned = fd;
    cached.seen = pinned;
    if (!tooLarge) cached.hive = Hive::Parse(bytes);
    cached.damaged = !cached.hive;
    return cached.damaged ? ERROR_BADDB : ERROR_SUCCESS;
  }
  return ERROR_CANTREAD;
}

// Writes the cached hive as the whole file. Called with the hive's exclusive lock held.
LONG Commit(CachedHive& cached, const fs::path& file, bool userHive) {
  const std::string bytes = cached.hive->Serialize();
  if (bytes.size() > kMaxHiveBytes) {
    cached.Forget();
    return ERROR_OUTOFMEMORY;
  }
  struct stat before {};
  const bool existed = ::stat(file.c_str(), &before) == 0;
  // A user's hive holds stored credentials: only its owner may read it.
  if (const auto error = WriteFileAtomically(file, bytes, {.mode = userHive ? 0600u : 0644u})) {
    cached.Forget();
    return ErrorFromErrno(error.value(), ERROR_CANTWRITE);
  }
  struct stat after {};
  if (existed && ::stat(file.c_str(), &after) == 0 &&
      (after.st_uid != before.st_uid || after.st_gid != before.st_gid) &&
      ::chown(file.c_str(), before.st_uid, before.st_gid) != 0) {
    // Only root writes another user's hive, and root may give it back.
  }
  if (cached.pinned >= 0) ::close(cached.pinned);
  cached.pinned = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (cached.pinned < 0 || ::fstat(cached.pinned, &cached.seen) != 0) cached.Forget();
  return ERROR_SUCCESS;
}

}  // namespace

std::string UserSid(std::uint32_t uid) { return std::string(kSidPrefix) + std::to_string(uid); }

std::string CurrentUserSid() { return UserSid(::geteuid()); }

std::vector<std::string> UserHives() {
  std::vector<std::string> sids{CurrentUserSid()};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(RegistryFolder(), error)) {
    const fs::path& path = entry.path();
    std::string stem = path.stem().string();
    if (path.extension() == ".hive" && IsUserSid(stem) && stem != sids.front()) sids.push_back(std::move(stem));
  }
  std::sort(sids.begin(), sids.end());
  return sids;
}

LONG WithHive(std::string_view name, Access access, const HiveStep& step) {
  Cache& cache = TheCache();
  std::lock_guard guard(cache.mutex);
  const fs::path folder = RegistryFolder();
  if (folder != cache.folder) {
    cache.hives.clear();
    cache.folder = folder;
  }
  const std::string stem(name);
  const fs::path file = folder / (stem + ".hive");
  HiveLock lock;
  if (const LONG error = lock.Acquire(folder / (stem + ".lock"), file, access)) return error;

  auto found = cache.hives.find(stem);
  if (found == cache.hives.end()) found = cache.hives.try_emplace(stem).first;
  CachedHive& cached = found->second;
  if (const LONG error = Refresh(cached, file)) return error;

  bool changed = false;
  const LONG result = step(*cached.hive, changed);
  if (!changed) return result;
  if (access != Access::Write || result != ERROR_SUCCESS) {
    cached.Forget();  // a change that is not to be kept: read the file again next time
    return result;
  }
  return Commit(cached, file, name != kMachineHive);
}

}  // namespace platform::registry
