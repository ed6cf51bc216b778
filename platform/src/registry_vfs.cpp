#include "registry_vfs.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::registry {
namespace {

constexpr const char* kVfsName = "suite-hive";

// A database file: ours first, the file of the layer below right after it.
struct ChecksumFile {
  sqlite3_file base;
  sqlite3_file* below;
};

sqlite3_vfs* Below(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
sqlite3_file* Below(sqlite3_file* file) { return reinterpret_cast<ChecksumFile*>(file)->below; }

// Reads and writes of whole pages: a power of two from 512 to 65536 bytes at a multiple of it.
// SQLite reads and writes the pages of a database file in nothing else.
bool IsPage(int amount, sqlite3_int64 offset) {
  return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0 && offset % amount == 0;
}

std::uint32_t Word(const unsigned char* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// Two running sums over the page's words, as SQLite sums WAL frames; seeded, so that a page of
// zeros does not pass.
void Checksum(const unsigned char* page, std::size_t size, unsigned char out[kPageChecksumBytes]) {
  std::uint32_t a = 0x53524547, b = 0x50414745;
  for (std::size_t i = 0; i + 8 <= size - kPageChecksumBytes; i += 8) {
    a += Word(page + i) + b;
    b += Word(page + i + 4) + a;
  }
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<unsigned char>(a >> (8 * i));
    out[4 + i] = static_cast<unsigned char>(b >> (8 * i));
  }
}

int Close(sqlite3_file* file) {
  sqlite3_file* below = Below(file);
  return below->pMethods ? below->pMethods->xClose(below) : SQLITE_OK;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_file* below = Below(file);
  const int rc = below->pMethods->xRead(below, buffer, amount, offset);
  // A short read is zero-filled: a page cut off by a shorter file does not pass either.
  if ((rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) && IsPage(amount, offset) &&
      !PageChecksumMatches(static_cast<const unsigned char*>(buffer), static_cast<std::size_t>(amount)))
    return SQLITE_IOERR_DATA;
  return rc;
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_file* below = Below(file);
  if (!IsPage(amount, offset)) return below->pMethods->xWrite(below, buffer, amount, offset);
  // SQLite's page is its own: the checksum goes into a copy.
  std::vector<unsigned char> page(static_cast<const unsigned char*>(buffer),
                                  static_cast<const unsigned char*>(buffer) + amount);
  Checksum(page.data(), page.size(), page.data() + page.size() - kPageChecksumBytes);
  return below->pMethods->xWrite(below, page.data(), amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) { return Below(file)->pMethods->xTruncate(Below(file), size); }
int Sync(sqlite3_file* file, int flags) { return Below(file)->pMethods->xSync(Below(file), flags); }
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Below(file)->pMethods->xFileSize(Below(file), size); }
int Lock(sqlite3_file* file, int level) { return Below(file)->pMethods->xLock(Below(file), level); }
int Unlock(sqlite3_file* file, int level) { return Below(file)->pMethods->xUnlock(Below(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Below(file)->pMethods->xCheckReservedLock(Below(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  return Below(file)->pMethods->xFileControl(Below(file), op, arg);
}
int SectorSize(sqlite3_file* file) { return Below(file)->pMethods->xSectorSize(Below(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Below(file)->pMethods->xDeviceCharacteristics(Below(file)); }
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return Below(file)->pMethods->xShmMap(Below(file), region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Below(file)->pMethods->xShmLock(Below(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Below(file)->pMethods->xShmBarrier(Below(file)); }
int ShmUnmap(sqlite3_file* file, int remove) { return Below(file)->pMethods->xShmUnmap(Below(file), remove); }
// Pages mapped into memory would pass by the checks: SQLite reads them instead.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  // Journals, WAL files and temporary files are the layer below's, in the same memory.
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return Below(vfs)->xOpen(Below(vfs), name, file, flags, outFlags);
  auto* ours = reinterpret_cast<ChecksumFile*>(file);
  ours->base.pMethods = nullptr;
  ours->below = reinterpret_cast<sqlite3_file*>(ours + 1);
  const int rc = Below(vfs)->xOpen(Below(vfs), name, ours->below, flags, outFlags);
  if (rc == SQLITE_OK) ours->base.pMethods = &kMethods;
  return rc;
}

}  // namespace

bool PageChecksumMatches(const unsigned char* page, std::size_t size) {
  unsigned char sum[kPageChecksumBytes];
  Checksum(page, size, sum);
  return std::memcmp(sum, page + size - kPageChecksumBytes, kPageChecksumBytes) == 0;
}

const char* ChecksumVfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    static sqlite3_vfs vfs;
    sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
    vfs = *below;
    vfs.zName = kVfsName;
    vfs.pNext = nullptr;
    vfs.pAppData = below;
    vfs.szOsFile = static_cast<int>(sizeof(ChecksumFile)) + below->szOsFile;
    vfs.xOpen = Open;
    sqlite3_vfs_register(&vfs, 0);
  });
  return kVfsName;
}

}  // namespace platform::registry
